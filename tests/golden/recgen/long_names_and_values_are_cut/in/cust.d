! Names and values longer than their limits are cut without a message:
! prefix, type value, recsiz value, index= and fld= values at 31 characters,
! index and key names at 31, option texts at 139. A field name of exactly 31
! characters is accepted.
prefix=p123456789012345678901234567890xyz
demmax=1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
recsiz=00000000000000000000000000000640
abcdefghijklmnopqrstuvwxyz01234 typ=st000000000000000000000000000597
indexes
idx_iiiiiiiiiiiiiiiiiiiiiiiiiii_overlong bfac=1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
keys
key_kkkkkkkkkkkkkkkkkkkkkkkkkkk_overlong index=idx_iiiiiiiiiiiiiiiiiiiiiiiiiii_overlong fld=abcdefghijklmnopqrstuvwxyz01234567 min=1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1 bufsiz=1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1
code
