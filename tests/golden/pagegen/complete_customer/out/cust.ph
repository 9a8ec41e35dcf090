/* Sizes of all arrays. */

#define cust_tcnt 16
#define cust_ecnt 9
#define cust_dcnt 3
#define cust_ocnt 12
#define cust_scnt 1

/* Miscellaneous position markers. */

#define cust_r_m 10
#define cust_c_m 5

/* Mnemonic names for data entry items. */

typedef struct cust_enam cust_enam;

struct cust_enam
 {
  pdf_itm *custno;
  pdf_itm *name;
  pdf_itm *street;
  pdf_itm *city;
  pdf_itm *zip;
  pdf_itm *status;
  pdf_itm *opened;
  pdf_itm *credit;
  pdf_itm *discount;
 };

/* Mnemonic names for display only items. */

typedef struct cust_dnam cust_dnam;

struct cust_dnam
 {
  pdf_itm *balance;
  pdf_itm *visits;
  pdf_itm *lastcall;
 };

/* Control block initialization function. */

int cust_pagini(void);

/* Miscellaneous function prototypes. */

int cust_prep(pdf_map map);
void cust_error(pdf_map map);
int cust_saved(pdf_map map);

/* Prototypes for search key functions. */

int cust_sf_1(pdf_map map);

/* Prototypes for data entry item options. */

int cust_tf_1(pdf_map map);
int cust_chkno(pdf_map map);
extern pdf_mas note_p;
int cust_chkname(pdf_map map);
int cust_newstat(pdf_map map);

