prefix=part
name typ=st30
zip typ=xx5
indexes
keys
code
