f1 typ=ch
indexes
byname
keys
name index=byname fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f1 fld=f2 fld=f1 index=nosuch
code
