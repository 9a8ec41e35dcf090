! The order record that the order page shows.
prefix=ord
file="ORDERS.DAT"
orderno typ=st8
date    typ=dt
custno  typ=st8
custnam typ=st30
item    typ=st6
qty     typ=sh4
price   typ=fl2
amount  typ=db2
total   typ=db2
shipby  typ=dt
note    typ=st40
indexes
byno   file="ORDNO.IDX"
keys
bycust index=byno fld=custno
byitem index=byno fld=item fld=custno
code
