Prefix=Pg extra words ignored
PREP=myprep ! comment
bckdrp
entrychr='#'
displaychr=dd
eabt=myerr
aftinp=pl_null
bfrinp=pl_null

! only a comment
lastenterexit extra
IMAGE
 'a da
entry
x at=a fld=app_field
display
y at=a fld=app_field
code
