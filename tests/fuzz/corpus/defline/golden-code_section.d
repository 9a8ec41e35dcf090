a typ=ch
indexes
keys
code
if (a != b)
  x = 'a!b';     ! a quoted mark stays

/* an empty line above, a comment-only line below */
! dropped
y = 1 + &
    2;
café	 
last &
never copied
