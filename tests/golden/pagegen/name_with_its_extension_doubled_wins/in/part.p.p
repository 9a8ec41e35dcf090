prefix=two
image
entry
code
