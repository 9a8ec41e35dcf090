/* Initialize the record definition. */

int two_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 /* Setup the control structure. */
 ddf_setmas(&two_r,two_f,two_fcnt,(ddf_fld **)&two_fn,
  "master.dat","master file",(pl_ptr)&two_b,sizeof(two_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 ddf_setfld_st(two_b.name,8);
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
