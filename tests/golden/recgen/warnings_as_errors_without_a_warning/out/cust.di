/* Initialize the record definition. */

int cust_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 /* Setup the control structure. */
 ddf_setmas(&cust_r,cust_f,cust_fcnt,(ddf_fld **)&cust_fn,
  "master.dat","master file",(pl_ptr)&cust_b,sizeof(cust_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 ddf_setfld_st(cust_b.no,8);
 ddf_setfld_st(cust_b.name,20);
 /* Define indexes. */
 ddf_setidx(&cust_i_byno,"index.dat",
  "index file",8,63);
 /* Define keys. */
 ddf_setkey(&cust_k_number,(pl_fnc)cust_kf_number,&cust_i_byno,
  cust_ko_number,cust_kn_number,sizeof(cust_kn_number));
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int cust_kf_number(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1,cust_fn.no,NULL);
}

/* Inline code. */
int cust_differ(int a, int b) { return a - b; }
