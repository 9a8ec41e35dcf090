name typ=st20
indexes
keys
code
