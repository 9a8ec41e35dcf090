$a
ok t then open
