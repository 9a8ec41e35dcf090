prefix=ord
hlp=ord_help
image
 @a__
display
contents at=a
code
