prefix=one
name typ=st8
indexes
keys
code
