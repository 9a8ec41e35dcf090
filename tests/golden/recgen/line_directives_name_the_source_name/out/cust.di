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
#line 2 "src\\cust.d"
 ddf_setfld_st(cust_b.name,8);
#line 15 "cust.di"
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
#line 6 "src\\cust.d"
/* first line of code */
int app_a = 1 +     2;
#line 9 "src\\cust.d"


int app_b = 3;
static const char *app_s = "a!b";
int app_c = 4 +   5 +   6;
#line 16 "src\\cust.d"
int app_d = 7;
#line 16 "src\\cust.d"
 int app_e = 8;
int app_f = 9;
const char *app_name(void) { return app_s; }
