/* Sizes of all arrays. */

#define ord_tcnt 10
#define ord_ecnt 7
#define ord_dcnt 4
#define ord_ocnt 21
#define ord_scnt 2

/* Miscellaneous position markers. */

#define ord_r_S 6
#define ord_c_S 47

#define ord_r_T 1
#define ord_c_T 48

/* Mnemonic names for data entry items. */

typedef struct ord_enam ord_enam;

struct ord_enam
 {
  pdf_itm *custno;
  pdf_itm *custnam;
  pdf_itm *item;
  pdf_itm *qty;
  pdf_itm *price;
  pdf_itm *shipby;
  pdf_itm *note;
 };

/* Mnemonic names for display only items. */

typedef struct ord_dnam ord_dnam;

struct ord_dnam
 {
  pdf_itm *orderno;
  pdf_itm *orddate;
  pdf_itm *amount;
  pdf_itm *total;
 };

/* Control block initialization function. */

int ord_pagini(void);

/* Miscellaneous function prototypes. */

int ord_setup(pdf_map map);
int ord_bfrinp(pdf_map map);

/* Prototypes for search key functions. */

int ord_mkkey(pdf_map map);
int ord_sf_2(pdf_map map);

/* Prototypes for data entry item options. */

int ord_tf_2(pdf_map map);
int ord_pickcust(pdf_map map);
int ord_clrcust(pdf_map map);
int ord_getcust(pdf_map map);
int ord_incust(pdf_map map);
extern pdf_mas ordnote_p;

/* Prototypes for display only item options. */

int ord_shwdate(pdf_map map);

