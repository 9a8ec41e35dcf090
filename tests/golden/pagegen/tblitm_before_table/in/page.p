image
@a
entry
a at=a
tblitm src=s hdr=h
code
