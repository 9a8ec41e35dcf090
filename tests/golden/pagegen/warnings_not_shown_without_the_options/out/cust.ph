/* Sizes of all arrays. */

#define cust_tcnt 3
#define cust_ecnt 3
#define cust_dcnt 0
#define cust_ocnt 1
#define cust_scnt 0

/* Mnemonic names for data entry items. */

typedef struct cust_enam cust_enam;

struct cust_enam
 {
  pdf_itm *custno;
  pdf_itm *name;
  pdf_itm *city;
 };

/* Control block initialization function. */

int cust_pagini(void);

/* Prototypes for data entry item options. */

int cust_tf_1(pdf_map map);

