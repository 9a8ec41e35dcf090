markchr=~
image
Name  Street   City  ! not a comment &
  Say \"hello\"   C:\\DOS\\   100% sure   total &
ÚÄÄ¿ ³ tab	here
@a___ x@b y  ~c_z & 
entry
a at=a fld=app_field
b at=b fld=app_field
code
