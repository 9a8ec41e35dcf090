! Stock item page. The backdrop comes before the prefix, so its function
! keeps the prefix in force then; the image ends with "entry" and the item
! section starts with it again.
bckdrp
prefix=stk
eabt=apl_pdferr
hlp="stkhlp"
image
    Part:   @a__________    Unit: @c            &A
    Descr:  @b______________________
                                                &1
    On hand:  ^d___   On order: ^e_____     &b
    Price:    @f________   Cost: @g__________
    Counted:  @h________   at @i___
entry
entry
partno   at=a caps noblank before=stk_chkpart
descr    at=b after=stk_chkdescr after=stk_logdescr
unit     at=c allow="EA,KG,M" caps single
price    at=f width=8 places=2 dollar
cost     at=g width=10 places=4 comma dollar width=11
counted  at=h longyear
countat  at=i
display
onhand   at=d width=4 display=stk_shwqty
onorder  at=e width=6
search key=&stk_k_part itm=partno
table fnc=stk_pickunit fncitm=unit
table key=&stk_k_desc
tblitm src=stk_fn.descr hdr="Description" wid=24 dst=descr
onorder2 at=e fld=stk_fn.onorder
tblitm src=stk_fn.partno hdr="Part" dst=partno wid=12 ind=2
tblitm src=stk_fn.onorder hdr="Ordered" dst=app_field
app_field at=e fld=app_field
code
int stk_chkpart(pdf_map map) { (void)map; return 0; }
