! A table whose columns name items that the page lacks, and C that a '!'
! cuts short.
prefix=cust
image

    No: @a______  Name: @b__________
    City: @c__________
entry
custno  at=a
name    at=b
table key=&cust_k_number title="Customers"
tblitm dst=custno src=cust_fn.custno hdr="Number" key
tblitm dst=nmae src=cust_fn.name hdr="Name"
tblitm dst=Name src=cust_fn.name hdr="Name again"
tblitm dst=city src=cust_fn.city hdr="City"
tblitm dst=NULL src=cust_fn.zip hdr="Zip"
tblitm dst=cust_fn.zip src=cust_fn.zip hdr="Zip again"
city    at=c
code
int cust_valid(int a) { return a != 0; }
int cust_keep(int a) { return a; } ! a comment, no warning
