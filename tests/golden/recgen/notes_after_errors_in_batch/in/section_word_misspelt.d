name typ=st20
indexs
keys
code
