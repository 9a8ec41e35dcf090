name typ=st20
indexes
byname file="name.idx" size=8
keys
code
