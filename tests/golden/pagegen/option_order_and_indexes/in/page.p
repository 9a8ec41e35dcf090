image
@a @b @c
entry
a at=a before=f1 fld=app_field
b at=b after=f2 before=f3 before=f3 fld=app_field
c at=c width=300 places=-1 shortyear longyear dollar width=7 fld=app_field &
   before=pl_null input=f4 display=f5 clear=f6 init=f7 alwrec="r" alwdst=mas_en.a alwopt="o" subscr=sp
table key="K"
tblitm src="S" hdr="A" dst=a
code
