image
@a @b
entry
a at=a fld=app_field
b at=b fld=app_field
table fnc=app_table fncitm=b
table key="K1" quick
tblitm src="S1" hdr="A" dst=NULL
tblitm src="S2" hdr="B" dst=a key
table fnc=app_table2 fncitm=a
table key="K2"
tblitm src="S3" hdr="C" dst=b
table fnc=pl_null fncitm=a fncitm=b
code
