image
@a
entry
a at=a
table key=k
tblitm src=s dst=a
code
