! Customer maintenance page of the order entry application. Its items are
! the fields of the customer record (cust.d, same prefix), so each item's
! field defaults to cust_fn.<item name>.
! Convert with: pagegen cust  (writes cust.ph, cust.pa, cust.px, cust.pi)

prefix=cust
hlp="custpage"
eabt=cust_error
aftinp=cust_saved
lastenterexit
bckdrp title=" Customer Maintenance "

image

    Customer no.: @a________     Status: @f   Opened: @g________
    Name:         @b____________________________
    Street:       @c____________________________
    City:         @d__________________   Zip: @e________

    Credit limit: @h__________   Discount: @i_____ %
    Balance:      ^a_____________   Visits: ^b_____
    Last call:    ^c______
    &m
    F2 Find customer   F3 Notes   F10 Save
entry
! item      marker  options
custno      at=a    caps noblank autotable before=cust_chkno
name        at=b    caps after=cust_chkname subscr=note
street      at=c
city        at=d    caps
zip         at=e    noblank allow="0123456789-"
status      at=f    caps single allow="AHC" init=cust_newstat
opened      at=g    longyear
credit      at=h    width=10 places=0 comma
discount    at=i    width=5 places=2

display
balance     at=a    width=13 places=2 dollar comma
visits      at=b    width=5
lastcall    at=c

! Find a customer by name and city, or pick one from the list.
search key=&cust_k_name itm=name/m itm=city
table key=&cust_k_number title="Customers" ndsp=12 quick
tblitm dst=custno src=cust_fn.custno hdr="Number" wid=8 key
tblitm dst=name src=cust_fn.name hdr="Name" wid=30
tblitm src=cust_fn.city hdr="City" wid=20

code
/* The hooks of the customer page. */
void cust_error(pdf_map map)
{
 (void)map;
}

int cust_saved(pdf_map map)
{
 (void)map;
 return 0;
}

int cust_chkno(pdf_map map)
{
 (void)map;
 return cust_b.custno[0] == ' ';
}

int cust_chkname(pdf_map map)
{
 (void)map;
 return 0;
}

int cust_newstat(pdf_map map)
{
 (void)map;
 cust_b.status = 'A';
 return 0;
}
