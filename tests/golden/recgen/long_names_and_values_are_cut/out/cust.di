/* Initialize the record definition. */

int p123456789012345678901234567890_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 /* Setup the control structure. */
 ddf_setmas(&p123456789012345678901234567890_r,p123456789012345678901234567890_f,p123456789012345678901234567890_fcnt,(ddf_fld **)&p123456789012345678901234567890_fn,
  "master.dat","master file",(pl_ptr)&p123456789012345678901234567890_b,sizeof(p123456789012345678901234567890_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 p123456789012345678901234567890_r.mfs.demmax=1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1;
 /* Define fields in record. */
 ddf_setfld_st(p123456789012345678901234567890_b.abcdefghijklmnopqrstuvwxyz01234,59);
 /* Define indexes. */
 ddf_setidx(&p123456789012345678901234567890_i_idx_iiiiiiiiiiiiiiiiiiiiiiiiiii,"index.dat",
  "index file",1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1,63);
 /* Define keys. */
 ddf_setkey(&p123456789012345678901234567890_k_key_kkkkkkkkkkkkkkkkkkkkkkkkkkk,(pl_fnc)p123456789012345678901234567890_kf_key_kkkkkkkkkkkkkkkkkkkkkkkkkkk,&p123456789012345678901234567890_i_idx_iiiiiiiiiiiiiiiiiiiiiiiiiii,
  p123456789012345678901234567890_ko_key_kkkkkkkkkkkkkkkkkkkkkkkkkkk,p123456789012345678901234567890_kn_key_kkkkkkkkkkkkkkkkkkkkkkkkkkk,sizeof(p123456789012345678901234567890_kn_key_kkkkkkkkkkkkkkkkkkkkkkkkkkk));
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int p123456789012345678901234567890_kf_key_kkkkkkkkkkkkkkkkkkkkkkkkkkk(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1,p123456789012345678901234567890_fn.abcdefghijklmnopqrstuvwxyz01234,NULL);
}

/* Inline code. */
