/* Initialize the record definition. */

int cust_recini(void)
{
 /* Link in data types. */
 /* Setup the control structure. */
 ddf_setmas(&cust_r,cust_f,cust_fcnt,(ddf_fld **)&cust_fn,
  "master.dat","master file",(pl_ptr)&cust_b,sizeof(cust_buf),
  (pl_fnc)apl_ddferr,"hlpfil","record");
 /* Define fields in record. */
 /* Define indexes. */
 /* Define keys. */
 /* Check everything went okay. */
 return ddf_setup_res();
}

/* Key building functions. */

/* Inline code. */
