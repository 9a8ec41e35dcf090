/* Initialize the record definition. */

int cust_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 dfm_lnk_ch();
 dfm_lnk_ln();
 /* Setup the control structure. */
 ddf_setmas(&cust_r,cust_f,cust_fcnt,(ddf_fld **)&cust_fn,
  "master.dat","master file",(pl_ptr)&cust_b,sizeof(cust_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 ddf_setfld_st(cust_b.no,8);
 ddf_setfld_st(cust_b.name,20);
 ddf_setfld_st(cust_b.name,30);
 ddf_setfld_ln(&cust_b.default,0);
 ddf_setfld_ch(&cust_b.__spare);
 ddf_setfld_st(cust_b.zip-code,10);
 ddf_setfld_st(cust_b.recsizfil,2);
 /* Define indexes. */
 ddf_setidx(&cust_i_byno,"index.dat",
  "index file",8,63);
 ddf_setidx(&cust_i_byno,"NO2.IDX",
  "index file",8,63);
 ddf_setidx(&cust_i_by-name,"index.dat",
  "index file",8,63);
 /* Define keys. */
 ddf_setkey(&cust_k_number,(pl_fnc)cust_kf_number,&cust_i_byno,
  cust_ko_number,cust_kn_number,sizeof(cust_kn_number));
 ddf_setkey(&cust_k_number,(pl_fnc)cust_kf_number,&cust_i_byno,
  cust_ko_number,cust_kn_number,sizeof(cust_kn_number));
 ddf_setkey(&cust_k_name.2,(pl_fnc)cust_kname,&cust_i_byno,
  cust_ko_name.2,cust_kn_name.2,sizeof(cust_kn_name.2));
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int cust_kf_number(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1,cust_fn.no,NULL);
}

int cust_kf_number(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1,cust_fn.name,NULL);
}

/* Inline code. */
int cust_count(const char *no)
{
 int i;
 for (i = 0; no[i]
  ;
 return i;
}
int cust_empty(void) { return
int cust_twice(int a) { return
int cust_not(int a) { return
int cust_same(int a) { return a; }
static const char *cust_bang = "!= inside quotes";
