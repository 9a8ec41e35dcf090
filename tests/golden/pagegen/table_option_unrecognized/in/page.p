image
@a
entry
a at=a
table key=k sort
code
