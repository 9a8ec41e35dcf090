prefix=cust
indexes
keys
code
