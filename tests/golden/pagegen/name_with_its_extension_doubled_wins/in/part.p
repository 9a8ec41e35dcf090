prefix=one
image
entry
code
