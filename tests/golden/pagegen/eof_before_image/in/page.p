prefix=cust
