! Every value that goes into the C code, some on continuation lines.
prefix=cust
file="CUSTOMER.DAT"
desc="Customer file"
hlp="custhlp"
xpfnc=cust_extra
demmax=(5+5)

custno typ=st8
name   typ=st30
recsiz=64
indexes
byno file="CUSTNO.IDX" desc="By number" &
     bfac=16 mksz=127
keys
number index=byno fld=custno min=2 &
       prefix="N"
byfnc  index=byno fnc=cust_fkey bufsiz=24
code
int cust_spare = 10;
