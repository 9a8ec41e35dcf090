image
entry
code
int a = 1; ! the rest is a comment
int b = 2;  /* kept */

! a line of comment alone is an empty line
const char *s = "a!b";
int c = 1 + &
  2;
int d = 3;&
