prefix=cust
file=
indexes
