/* Initialize the record definition. */

int cust_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 dfm_lnk_ch();
 dfm_lnk_sh();
 dfm_lnk_ln();
 dfm_lnk_fl();
 dfm_lnk_db();
 dfm_lnk_dt();
 dfm_lnk_tm();
 /* Setup the control structure. */
 ddf_setmas(&cust_r,cust_f,cust_fcnt,(ddf_fld **)&cust_fn,
  "CUSTOMER.DAT","Customer master file",(pl_ptr)&cust_b,sizeof(cust_buf),
  (pl_fnc)apl_ddferr,"custhlp","customer");
 /* Define fields in record. */
 ddf_setfld_st(cust_b.custno,8);
 ddf_setfld_st(cust_b.name,30);
 ddf_setfld_st(cust_b.street,30);
 ddf_setfld_st(cust_b.city,20);
 ddf_setfld_st(cust_b.zip,10);
 ddf_setfld_ch(&cust_b.status);
 ddf_setfld_dt(&cust_b.opened);
 ddf_setfld_tm(&cust_b.lastcall);
 ddf_setfld_sh(&cust_b.visits,0);
 ddf_setfld_ln(&cust_b.credit,0);
 ddf_setfld_fl(&cust_b.discount,2);
 ddf_setfld_db(&cust_b.balance,2);
 /* Define indexes. */
 ddf_setidx(&cust_i_byno,"CUSTNO.IDX",
  "Customers by number",8,63);
 ddf_setidx(&cust_i_byname,"CUSTNAM.IDX",
  "Customers by name and city",16,127);
 /* Define keys. */
 ddf_setkey(&cust_k_number,(pl_fnc)cust_kf_number,&cust_i_byno,
  cust_ko_number,cust_kn_number,sizeof(cust_kn_number));
 ddf_setkey(&cust_k_name,(pl_fnc)cust_kf_name,&cust_i_byname,
  cust_ko_name,cust_kn_name,sizeof(cust_kn_name));
 ddf_setkey(&cust_k_zipcode,(pl_fnc)cust_zipkey,&cust_i_byname,
  cust_ko_zipcode,cust_kn_zipcode,sizeof(cust_kn_zipcode));
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int cust_kf_number(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"",1,cust_fn.custno,NULL);
}

int cust_kf_name(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"N",3,cust_fn.name,cust_fn.city,NULL);
}

/* Inline code. */
/* Zip code key: the zip code, then the customer number. */
int cust_zipkey(ddf_rep rep,pl_str buf)
{
 return ddf_keystr(rep,buf,"Z",1,cust_fn.zip,cust_fn.custno,NULL);
}
