! 300 does not fit the 8 bits the run time keeps
name typ=st300
