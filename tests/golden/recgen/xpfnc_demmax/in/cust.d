xpfnc=cust_xp
demmax=100
name typ=st10
indexes
keys
code
int cust_xp(ddf_rep rep) { return rep; }
