image
@a
entry
a at=a
table key=k
tblitm hdr=h dst=a
code
