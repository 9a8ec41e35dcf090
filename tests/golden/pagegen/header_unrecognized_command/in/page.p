prefix = cust
image
entry
code
