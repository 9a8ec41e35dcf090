/* Initialize the record definition. */

int mas_recini(void)
{
 /* Link in data types. */
 dfm_lnk_ch();
 /* Setup the control structure. */
 ddf_setmas(&mas_r,mas_f,mas_fcnt,(ddf_fld **)&mas_fn,
  "master.dat","master file",(pl_ptr)&mas_b,sizeof(mas_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 ddf_setfld_ch(&mas_b.a);
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
if (a
  x = 'a!b';

/* an empty line above, a comment-only line below */

y = 1 +     2;
cafi
last 
