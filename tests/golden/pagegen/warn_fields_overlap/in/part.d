prefix=part
name typ=st30
code typ=st4
sub typ=st6
indexes
keys
code
