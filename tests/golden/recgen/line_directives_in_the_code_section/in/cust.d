prefix=cust
name typ=st8
indexes
keys
code
/* first line of code */
int cust_a = 1 + &
    2;

! a comment line alone: copied as an empty line
int cust_b = 3; ! a comment after the code
static const char *cust_s = "a!b";
int cust_c = 4 + &
  5 + &
  6;
int cust_d = 7;Š int cust_e = 8;
int cust_f = 9;   
const char *cust_name(void) { return cust_s; }
