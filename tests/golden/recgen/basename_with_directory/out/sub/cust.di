/* Initialize the record definition. */

int mas_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 /* Setup the control structure. */
 ddf_setmas(&mas_r,mas_f,mas_fcnt,(ddf_fld **)&mas_fn,
  "master.dat","master file",(pl_ptr)&mas_b,sizeof(mas_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 ddf_setfld_st(mas_b.name,20);
 /* Define indexes. */
 ddf_setidx(&mas_i_byname,"index.dat",
  "index file",8,63);
 /* Define keys. */
 ddf_setkey(&mas_k_name,(pl_fnc)mas_kf_name,&mas_i_byname,
  mas_ko_name,mas_kn_name,sizeof(mas_kn_name));
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int mas_kf_name(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1,mas_fn.name,NULL);
}

/* Inline code. */
