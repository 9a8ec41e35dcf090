prefix=two
name typ=st8
indexes
keys
code
