name typ=st20
indexes
byname file="name.idx" &
  desc="Names" &
  bfac=8 mksz
keys
code
