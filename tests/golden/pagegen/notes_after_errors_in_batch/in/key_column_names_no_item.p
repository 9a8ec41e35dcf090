image
 No: @a______  Name: @b__________
 Total: ^a______
entry
custno at=a
name at=b
table key=k
tblitm dst=nmae src=s hdr="H"
code
