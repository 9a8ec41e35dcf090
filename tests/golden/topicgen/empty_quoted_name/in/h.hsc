$ '' Title
