! no indexes line
prefix=cust
name typ=st20
