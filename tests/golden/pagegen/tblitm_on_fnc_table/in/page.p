image
@a
entry
a at=a
table fnc=f fncitm=a
tblitm src=s hdr=h
code
