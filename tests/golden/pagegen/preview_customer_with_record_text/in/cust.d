! Customer master record for the order entry application.
! Convert with: recgen cust  (writes cust.dh, cust.da, cust.dx, cust.di)

prefix=cust
file="CUSTOMER.DAT"
desc="Customer master file"
hlp="custhlp"
rnam="customer"

! Field      type       what it holds
custno      typ=st8    ! customer number, zero filled
name        typ=st30
street      typ=st30
city        typ=st20
zip         typ=st10
status      typ=ch     ! A active, H on hold, C closed
opened      typ=dt     ! date the account was opened
lastcall    typ=tm     ! time of the last call
visits      typ=sh0
credit      typ=ln0    ! credit limit in whole units
discount    typ=fl2    ! percent, two decimals
balance     typ=db2

indexes
byno    file="CUSTNO.IDX" desc="Customers by number"
byname  file="CUSTNAM.IDX" desc="Customers by name and city" &
        bfac=16 mksz=127

keys
number  index=byno fld=custno
name    index=byname fld=name fld=city min=3 prefix="N"
zipcode index=byname fnc=cust_zipkey bufsiz=24

code
/* Zip code key: the zip code, then the customer number. */
int cust_zipkey(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"Z",1,cust_fn.zip,cust_fn.custno,NULL);
}
