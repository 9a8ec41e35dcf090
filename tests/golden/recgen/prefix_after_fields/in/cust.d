prefix=cust
name typ=st20
prefix=other
indexes
keys
code
