/* Initialize the record definition. */

int Shop_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 dfm_lnk_ch();
 /* Setup the control structure. */
 ddf_setmas(&Shop_r,Shop_f,Shop_fcnt,(ddf_fld **)&Shop_fn,
  "SHOP.DAT","master file",(pl_ptr)&Shop_b,sizeof(Shop_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 ddf_setfld_ch(&Shop_b.keys);
 ddf_setfld_st(Shop_b.code,4);
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
