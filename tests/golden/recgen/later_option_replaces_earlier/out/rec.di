/* Initialize the record definition. */

int mas_recini(void)
{
 /* Link in data types. */
 dfm_lnk_ch();
 /* Setup the control structure. */
 ddf_setmas(&mas_r,mas_f,mas_fcnt,(ddf_fld **)&mas_fn,
  "B.DAT","master file",(pl_ptr)&mas_b,sizeof(mas_buf),
  (pl_fnc)app_ddferr,"hlpfil","record");
 mas_r.xpfnc=(pl_fnc)rec_xp;
 /* Define fields in record. */
 ddf_setfld_ch(&mas_b.a);
 /* Define indexes. */
 ddf_setidx(&mas_i_one,"two.idx",
  "index file",6,63);
 ddf_setidx(&mas_i_two,"index.dat",
  "index file",8,63);
 /* Define keys. */
 ddf_setkey(&mas_k_both,(pl_fnc)mas_kf_both,&mas_i_two,
  mas_ko_both,mas_kn_both,sizeof(mas_kn_both));
 ddf_setkey(&mas_k_own,(pl_fnc)own_key,&mas_i_one,
  mas_ko_own,mas_kn_own,sizeof(mas_kn_own));
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int mas_kf_both(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"Q",3,mas_fn.a,NULL);
}

/* Inline code. */
int rec_xp(ddf_rep rep) { return rep; }
int own_key(ddf_rep rep,pl_str buf) { return ddf_keystr(rep,buf,"O",1,mas_fn.a,NULL); }
