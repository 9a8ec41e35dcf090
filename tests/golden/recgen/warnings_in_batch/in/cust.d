! Names that the generated C cannot hold, and C that a '!' cuts short.
prefix=cust
recsiz=80
no typ=st8
name typ=st20
name typ=st30
default typ=ln0
__spare typ=ch
zip-code typ=st10
recsizfil typ=st2
indexes
byno
byno file="NO2.IDX"
by-name
keys
number index=byno fld=no
number index=byno fld=name
name.2 index=byno fnc=cust_kname
code
int cust_count(const char *no)
{
 int i;
 for (i = 0; no[i] != 0; i++)
  ;
 return i;
}
int cust_empty(void) { return !cust_b.no[0]; }
int cust_twice(int a) { return !!a; }
int cust_not(int a) { return !(a); }
int cust_same(int a) { return a; } ! a comment, no warning
static const char *cust_bang = "!= inside quotes";
