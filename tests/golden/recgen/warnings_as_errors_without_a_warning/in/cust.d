! Nothing to warn about: the run succeeds as ever.
prefix=cust
no typ=st8
name typ=st20
indexes
byno
keys
number index=byno fld=no
code
int cust_differ(int a, int b) { return a - b; } ! not a != b
