pråfix=x ! bit 7 is cleared outside the image
image
 ÉÍÍ» Caf‚ @a__
 ÈÍÍ¼Šentry
a at=a fld=app_field  	
code
int crlf_code; /* été */
int not_copied;
