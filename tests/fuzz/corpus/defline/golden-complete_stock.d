! Stock item record: every field type, every record setting, and the
! less common ways of writing options.
Prefix=stk
FILE="STOCK.DAT"
desc="Stock items"
hlp="stkhlp"
rnam="stock item"
eabt=app_ddferr
xpfnc=stk_extra
demmax=2*ddf_kb_siz
recsiz=64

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
parts                                  ! all defaults
bydesc  desc="Items by description" mksz=24 bfac=4 file="STKDESC.IDX"

keys
part    fld=partno index=parts
desc    INDEX=bydesc fld=descr fld=descr prefix="D" min=2 bufsiz=48
both    index=parts fnc=never_used fld=unit
own     index=bydesc fnc=stk_ownkey

code
int stk_extra(ddf_rep rep) { return rep; }
int stk_ownkey(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"O",1,stk_fn.unit,NULL);
}
