Prefix=Cust
prefix=Shop
file="SHOP.DAT" desc="never set: one command a line"
Keys typ=ch
code typ=st4
indexes
keys
code
