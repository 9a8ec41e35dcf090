name typ=st20
indexes
byname
keys
name index=byname min=2
code
