f1 typ=ch
f2 typ=ch
indexes
byname
keys
name fld=f2 fld=f3 index=nosuch
code
