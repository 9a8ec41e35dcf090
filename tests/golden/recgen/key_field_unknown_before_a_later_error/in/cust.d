name typ=st20
city typ=st20
indexes
byname
keys
name index=byname fld=city fld=nosuch key=3
code
