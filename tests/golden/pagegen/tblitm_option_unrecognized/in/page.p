image
@a
entry
a at=a
table key=k
tblitm src=s hdr=h dest=a
code
