image
@a ^b
entry
a at=a
b at=b
code
