/* Initialize the record definition. */

int mas_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 dfm_lnk_sh();
 /* Setup the control structure. */
 ddf_setmas(&mas_r,mas_f,mas_fcnt,(ddf_fld **)&mas_fn,
  "master.dat","master file",(pl_ptr)&mas_b,sizeof(mas_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 ddf_setfld_st(mas_b.custno,8);
 ddf_setfld_st(mas_b.name,20);
 ddf_setfld_sh(&mas_b.visits,0);
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
