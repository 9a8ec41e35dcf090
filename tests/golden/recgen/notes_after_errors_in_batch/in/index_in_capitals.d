name typ=st20
indexes
byname
keys
name index=ByName fld=name
code
