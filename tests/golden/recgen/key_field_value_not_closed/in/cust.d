name typ=st20
indexes
byname
keys
name index=byname fld=name fld="na	me"
code
