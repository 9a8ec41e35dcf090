name typ=st20
indexes
byname
keys
name index=nosuch fld=name
code
