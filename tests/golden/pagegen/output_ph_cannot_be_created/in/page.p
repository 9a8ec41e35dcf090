image
entry
code
