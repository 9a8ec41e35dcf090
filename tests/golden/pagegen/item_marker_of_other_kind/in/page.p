image
@a
display
a at=a
code
