image
@a
entry
a at=a before=
code
