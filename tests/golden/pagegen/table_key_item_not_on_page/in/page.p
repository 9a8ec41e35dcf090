image
@a
entry
a at=a
table key=k
tblitm src=s hdr=h dst=total
tblitm src=s hdr=h dst=a
code
