$ "intro Title
