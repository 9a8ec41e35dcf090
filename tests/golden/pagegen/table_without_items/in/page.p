image
@a
entry
a at=a
table key=k
table key=j
tblitm src=s hdr=h dst=a
code extra
