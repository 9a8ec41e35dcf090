image
@a
entry
a at=a width=+5
code
