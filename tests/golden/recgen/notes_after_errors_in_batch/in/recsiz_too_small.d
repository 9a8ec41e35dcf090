prefix=cust
recsiz=20
name typ=st20
city typ=st10
indexes
keys
code
