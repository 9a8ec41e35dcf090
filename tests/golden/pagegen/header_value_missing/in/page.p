hlp=
image
entry
code
