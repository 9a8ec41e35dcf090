name len=20
