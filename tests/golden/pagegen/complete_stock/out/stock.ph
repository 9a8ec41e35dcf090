/* Sizes of all arrays. */

#define stk_tcnt 9
#define stk_ecnt 7
#define stk_dcnt 4
#define stk_ocnt 12
#define stk_scnt 1

/* Miscellaneous position markers. */

#define stk_r_1 3
#define stk_c_1 49

#define stk_r_A 1
#define stk_c_A 49

#define stk_r_b 4
#define stk_c_b 45

/* Mnemonic names for data entry items. */

typedef struct stk_enam stk_enam;

struct stk_enam
 {
  pdf_itm *partno;
  pdf_itm *descr;
  pdf_itm *unit;
  pdf_itm *price;
  pdf_itm *cost;
  pdf_itm *counted;
  pdf_itm *countat;
 };

/* Mnemonic names for display only items. */

typedef struct stk_dnam stk_dnam;

struct stk_dnam
 {
  pdf_itm *onhand;
  pdf_itm *onorder;
  pdf_itm *onorder2;
  pdf_itm *app_field;
 };

/* Control block initialization function. */

int stk_pagini(void);

/* Miscellaneous function prototypes. */

int mas_prep(pdf_map map);

/* Prototypes for search key functions. */

int stk_sf_1(pdf_map map);

/* Prototypes for data entry item options. */

int stk_chkpart(pdf_map map);
int stk_tf_2(pdf_map map);
int stk_logdescr(pdf_map map);
int stk_chkdescr(pdf_map map);
int stk_pickunit(pdf_map map);

/* Prototypes for display only item options. */

int stk_shwqty(pdf_map map);

