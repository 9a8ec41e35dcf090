/* Initialize the record definition. */

int mas_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 /* Setup the control structure. */
 ddf_setmas(&mas_r,mas_f,mas_fcnt,(ddf_fld **)&mas_fn,
  "master.dat","master file",(pl_ptr)&mas_b,sizeof(mas_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 mas_r.xpfnc=(pl_fnc)cust_xp;
 mas_r.mfs.demmax=100;
 /* Define fields in record. */
 ddf_setfld_st(mas_b.name,10);
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
int cust_xp(ddf_rep rep) { return rep; }
