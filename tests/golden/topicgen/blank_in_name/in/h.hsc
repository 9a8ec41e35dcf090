$"my intro" Title
