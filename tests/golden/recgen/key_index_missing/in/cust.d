name typ=st20
indexes
byname
keys
name fld=name
code
