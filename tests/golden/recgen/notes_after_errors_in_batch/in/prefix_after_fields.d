prefix=cust
! the fields
name typ=st20
city typ=st10
prefix=other
indexes
