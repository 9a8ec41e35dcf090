/* Initialize the record definition. */

int stk_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 dfm_lnk_rs();
 dfm_lnk_ch();
 dfm_lnk_sh();
 dfm_lnk_ln();
 dfm_lnk_fl();
 dfm_lnk_db();
 dfm_lnk_dt();
 dfm_lnk_tm();
 /* Setup the control structure. */
 ddf_setmas(&stk_r,stk_f,stk_fcnt,(ddf_fld **)&stk_fn,
  "STOCK.DAT","Stock items",(pl_ptr)&stk_b,sizeof(stk_buf),
  (pl_fnc)app_ddferr,"stkhlp","stock item");
 stk_r.xpfnc=(pl_fnc)stk_extra;
 stk_r.mfs.demmax=2*ddf_kb_siz;
 /* Define fields in record. */
 ddf_setfld_st(stk_b.partno,12);
 ddf_setfld_rs(stk_b.descr,24);
 ddf_setfld_ch(&stk_b.unit);
 ddf_setfld_sh(&stk_b.onhand,4);
 ddf_setfld_ln(&stk_b.onorder,6);
 ddf_setfld_fl(&stk_b.price,2);
 ddf_setfld_db(&stk_b.cost,4);
 ddf_setfld_dt(&stk_b.counted);
 ddf_setfld_tm(&stk_b.countat);
 /* Define indexes. */
 ddf_setidx(&stk_i_parts,"index.dat",
  "index file",8,63);
 ddf_setidx(&stk_i_bydesc,"STKDESC.IDX",
  "Items by description",4,24);
 /* Define keys. */
 ddf_setkey(&stk_k_part,(pl_fnc)stk_kf_part,&stk_i_parts,
  stk_ko_part,stk_kn_part,sizeof(stk_kn_part));
 ddf_setkey(&stk_k_desc,(pl_fnc)stk_kf_desc,&stk_i_bydesc,
  stk_ko_desc,stk_kn_desc,sizeof(stk_kn_desc));
 ddf_setkey(&stk_k_both,(pl_fnc)stk_kf_both,&stk_i_parts,
  stk_ko_both,stk_kn_both,sizeof(stk_kn_both));
 ddf_setkey(&stk_k_own,(pl_fnc)stk_ownkey,&stk_i_bydesc,
  stk_ko_own,stk_kn_own,sizeof(stk_kn_own));
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int stk_kf_part(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1,stk_fn.partno,NULL);
}

int stk_kf_desc(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"D",2,stk_fn.descr,stk_fn.descr,NULL);
}

int stk_kf_both(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1,stk_fn.unit,NULL);
}

/* Inline code. */
int stk_extra(ddf_rep rep) { return rep; }
int stk_ownkey(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"O",1,stk_fn.unit,NULL);
}
