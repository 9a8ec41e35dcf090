! Every value that goes into the C code, some on continuation lines.
prefix=pg
prep=pg_prep
eabt=pg_err
hlp="pghelp"
aftinp=pg_after
bckdrp title=" Page " clrfnc=pg_clear
image

    No:   @a______     Sum: ^a______
    Name: @b____________________
entry
custno at=a fld=rec.no before=pg_chk &
       allow="0123456789" initstr="0"
name   at=b alwrec="x" alwdst=custno alwopt="o" subscr=sub width=5
display
sum    at=a input=pg_in display=pg_disp clear=pg_clr init=pg_init after=pg_aft
search key=&pg_key fnc=pg_keyfn
search key=&pg_key2 &
       itm=custno
table key=&pg_k title="Tbl" bt=pg_bt nam="n" nitm="ni" ksam=3 ndsp=4 &
      before=pg_tb after=pg_ta
tblitm dst=custno src=rec.no hdr="No" ind=1 &
       wid=8 key
table fnc=pg_tfn fncitm=name
code
int pg_x;
