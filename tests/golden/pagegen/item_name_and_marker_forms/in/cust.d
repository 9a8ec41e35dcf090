prefix=cust
custno typ=st8
name typ=st30
indexes
keys
code
