prefix=cust
name typ=st8
indexes
keys
code
/* first line of code */
int app_a = 1 + &
    2;

! a comment line alone: copied as an empty line
int app_b = 3; ! a comment after the code
static const char *app_s = "a!b";
int app_c = 4 + &
  5 + &
  6;
int app_d = 7;Š int app_e = 8;
int app_f = 9;   
const char *app_name(void) { return app_s; }
