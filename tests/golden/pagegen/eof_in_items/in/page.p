image
@a
entry
a at=a
