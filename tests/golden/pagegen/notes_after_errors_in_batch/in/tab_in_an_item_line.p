image
 No: @a______  Name: @b__________
 Total: ^a______
entry
custno at=a
name at=b
city at=b	caps
code
