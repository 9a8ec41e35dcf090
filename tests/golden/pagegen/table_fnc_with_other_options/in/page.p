image
@a
entry
a at=a
table key=k fnc=f fncitm=a
code
