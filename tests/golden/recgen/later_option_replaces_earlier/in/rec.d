! A later option of the same name replaces the earlier one; a section line
! ignores whatever follows its keyword.
file="A.DAT"
file="B.DAT"
eabt=first_err
eabt=app_ddferr
xpfnc=first_xp
xpfnc=rec_xp
a typ=ch
indexes follow
one file="one.idx" file="two.idx" bfac=4 bfac=6
two
keys follow
both index=one index=two fld=a min=2 min=3 prefix="P" prefix="Q"
own index=one fnc=first_key fnc=own_key bufsiz=8 bufsiz=16
code follows
int rec_xp(ddf_rep rep) { return rep; }
int own_key(ddf_rep rep,pl_str buf) { return ddf_keystr(rep,buf,"O",1,mas_fn.a,NULL); }
