/* Sizes of all arrays. */

#define pg_tcnt 3
#define pg_ecnt 2
#define pg_dcnt 1
#define pg_ocnt 15
#define pg_scnt 2

/* Mnemonic names for data entry items. */

typedef struct pg_enam pg_enam;

struct pg_enam
 {
  pdf_itm *custno;
  pdf_itm *name;
 };

/* Mnemonic names for display only items. */

typedef struct pg_dnam pg_dnam;

struct pg_dnam
 {
  pdf_itm *sum;
 };

/* Control block initialization function. */

int pg_pagini(void);

/* Miscellaneous function prototypes. */

#line 3 "page.p"
int pg_prep(pdf_map map);
void pg_err(pdf_map map);
#line 6 "page.p"
int pg_after(pdf_map map);
#line 40 "page.ph"

/* Prototypes for search key functions. */

#line 18 "page.p"
int pg_keyfn(pdf_map map);
#line 46 "page.ph"
int pg_sf_2(pdf_map map);

/* Prototypes for data entry item options. */

int pg_tf_1(pdf_map map);
#line 13 "page.p"
int pg_chk(pdf_map map);
#line 25 "page.p"
int pg_tfn(pdf_map map);
#line 15 "page.p"
extern pdf_mas sub_p;
#line 58 "page.ph"

/* Prototypes for display only item options. */

#line 17 "page.p"
int pg_aft(pdf_map map);
#line 17 "page.p"
int pg_init(pdf_map map);
#line 17 "page.p"
int pg_clr(pdf_map map);
#line 17 "page.p"
int pg_disp(pdf_map map);
#line 17 "page.p"
int pg_in(pdf_map map);
#line 72 "page.ph"

