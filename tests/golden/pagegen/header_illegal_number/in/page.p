top=0x10
image
entry
code
