image
 No: @a______  Name: @b__________
 Total: ^a______
entry
custno at=a
name at=b
total at=z
code
