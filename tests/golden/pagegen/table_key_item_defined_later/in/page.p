image
@a @b
entry
a at=a
table key=k
tblitm src=s hdr=h dst=b
b at=b
code
