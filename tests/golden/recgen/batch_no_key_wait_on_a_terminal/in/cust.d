! a record whose size override is no number
prefix=cust
recsiz=1a
name typ=st8
indexes
keys
code
