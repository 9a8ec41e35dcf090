! Order entry page: display items first, marker characters of its own, the
! page box given in the header, a table of items and a table function.
PREFIX=ord
prep=ord_setup
bfrinp=ord_bfrinp
hlp="ordhlp"
entrychr=#
displaychr=%
markchr=$
fillchr=.
top=2
bottom=20
left=1   ! given edges are used as they are, below 2 too
right=79
bckdrp clrfnc=app_clear noclear nomode title="Order"
image
 Order number %a......   Date %b........       $T
 Customer  #c......  #d..............................
 Item      Qty    Price         Amount
 #e....    #f..   #g........    %h..........
                  Total         %i..........
 Ship by   #j........   Note  #k..........    $S
display
orderno at=a nochg
orddate at=b fld=ord_fn.date shortyear display=ord_shwdate
amount  at=h width=12 places=2 dollar comma
total   at=i width=12 places=2 comma
entry
custno  at=c caps before=pl_null after=ord_getcust clear=ord_clrcust
custnam at=d alpha input=ord_incust alwrec="CUSTOMER"
item    at=e caps alwdst=ord_en.custno alwopt="ABC" autotable
qty     at=f width=4 single
price   at=g width=10 places=2 initstr="0.00"
shipby  at=j longyear shortyear noblank
note    at=k subscr=ordnote initstr="" clear=pl_null
search key=&ord_k_bycust fnc=ord_mkkey itm=custno
search key=&ord_k_byitem itm=item/l itm=custno/m/l
table fnc=ord_pickcust fncitm=custno
table key=&ord_k_byitem title="Items" bt=win_std3 nam="ITEMS" nitm=&ord_k_bycust ksam=12 &
      ndsp=8 before=app_tblbefore after=app_tblafter mand
tblitm src=ord_fn.item hdr="Item" ind=1 wid=6 nodsp dst=item
tblitm src=ord_fn.qty hdr="Quantity" wid=4 hide newline
tblitm src=ord_fn.custno hdr="Customer" dst=custno key
code
/* Hooks of the order page. */
int ord_bfrinp(pdf_map map) { (void)map; return 0; }
int ord_shwdate(pdf_map map) { (void)map; return 0; }
int ord_getcust(pdf_map map) { (void)map; return 0; }
