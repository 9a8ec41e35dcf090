name typ=st20
indexes
byname
keys
name index=byname fld=name key=3
code
