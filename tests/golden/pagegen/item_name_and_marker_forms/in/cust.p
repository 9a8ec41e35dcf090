prefix=cust
image
@a @b
entry
CustNo at=ab &
  caps
Name at=b before=f &
   after=g
code
