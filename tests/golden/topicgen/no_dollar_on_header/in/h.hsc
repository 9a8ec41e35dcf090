intro Welcome
