image
    Part no.: @a____
    Name:     @b____________
entry
part at=a
name at=b
code
