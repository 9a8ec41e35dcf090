image
@a
entry
a at=a nochg=1
code
