/* Sizes of all arrays. */

#define cust_tcnt 0
#define cust_ecnt 0
#define cust_dcnt 0
#define cust_ocnt 0
#define cust_scnt 0

/* Control block initialization function. */

int cust_pagini(void);

