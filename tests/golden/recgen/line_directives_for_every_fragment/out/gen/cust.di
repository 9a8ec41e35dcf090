/* Initialize the record definition. */

int cust_recini(void)
{
 /* Link in data types. */
 dfm_lnk_st();
 /* Setup the control structure. */
 ddf_setmas(&cust_r,cust_f,cust_fcnt,(ddf_fld **)&cust_fn,
#line 3 "/project/cust.d"
  "CUSTOMER.DAT",
#line 4 "/project/cust.d"
"Customer file",(pl_ptr)&cust_b,sizeof(cust_buf),
  (pl_fnc)apl_ddferr,"custhlp","record");
 cust_r.xpfnc=(pl_fnc)cust_extra;
 cust_r.mfs.demmax=(5+5);
#line 17 "gen/cust.di"
 /* Define fields in record. */
#line 9 "/project/cust.d"
 ddf_setfld_st(cust_b.custno,8);
 ddf_setfld_st(cust_b.name,30);
#line 22 "gen/cust.di"
 /* Define indexes. */
#line 13 "/project/cust.d"
 ddf_setidx(&cust_i_byno,"CUSTNO.IDX",
#line 13 "/project/cust.d"
  "By number",
#line 14 "/project/cust.d"
16,127);
#line 30 "gen/cust.di"
 /* Define keys. */
#line 16 "/project/cust.d"
 ddf_setkey(&cust_k_number,(pl_fnc)cust_kf_number,&cust_i_byno,
#line 16 "/project/cust.d"
  cust_ko_number,cust_kn_number,sizeof(cust_kn_number));
#line 18 "/project/cust.d"
 ddf_setkey(&cust_k_byfnc,(pl_fnc)cust_fkey,&cust_i_byno,
#line 18 "/project/cust.d"
  cust_ko_byfnc,cust_kn_byfnc,sizeof(cust_kn_byfnc));
#line 40 "gen/cust.di"
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

int cust_kf_number(ddf_rep rep,pl_str buf)
{
#line 17 "/project/cust.d"
 return ddf_keystr(rep,buf,"N",
#line 16 "/project/cust.d"
2,cust_fn.custno,NULL);
#line 53 "gen/cust.di"
}

/* Inline code. */
#line 20 "/project/cust.d"
int cust_spare = 10;
