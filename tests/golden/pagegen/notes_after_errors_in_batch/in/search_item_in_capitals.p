image
 No: @a______  Name: @b__________
 Total: ^a______
entry
custno at=a
name at=b
search key=k itm=CustNo
code
