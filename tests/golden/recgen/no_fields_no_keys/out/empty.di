/* Initialize the record definition. */

int mas_recini(void)
{
 /* Link in data types. */
 /* Setup the control structure. */
 ddf_setmas(&mas_r,mas_f,mas_fcnt,(ddf_fld **)&mas_fn,
  "master.dat","master file",(pl_ptr)&mas_b,sizeof(mas_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
