! a page whose header holds no number
prefix=cust
top=x1
image
entry
code
