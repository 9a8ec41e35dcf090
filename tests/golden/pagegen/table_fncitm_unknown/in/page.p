image
@a
entry
a at=a
table fnc=f fncitm=b
code
