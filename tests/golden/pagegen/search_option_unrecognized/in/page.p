image
@a
entry
a at=a
search key=k item=a
code
