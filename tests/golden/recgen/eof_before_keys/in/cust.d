name typ=st20
indexes
byname
