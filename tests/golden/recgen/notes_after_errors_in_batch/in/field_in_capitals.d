Name typ=st20
indexes
byname
keys
name index=byname fld=Name
code
