! The stock record of the stock page.
Prefix=stk
partno   typ=st12
descr    typ=rs24
unit     typ=ch
onhand   typ=sh4
onorder  typ=ln6
price    typ=fl2
cost     typ=db4
counted  typ=dt
countat  typ=tm
indexes
parts
bydesc  mksz=24
keys
part    fld=partno index=parts
desc    index=bydesc fld=descr
code
