prefix=cust
image
 @a
entry
name at=b
code
