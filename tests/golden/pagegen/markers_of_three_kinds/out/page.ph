/* Sizes of all arrays. */

#define mas_tcnt 0
#define mas_ecnt 2
#define mas_dcnt 2
#define mas_ocnt 0
#define mas_scnt 0

/* Miscellaneous position markers. */

#define mas_r_0 1
#define mas_c_0 31

#define mas_r_1 1
#define mas_c_1 22

#define mas_r_9 2
#define mas_c_9 5

#define mas_r_A 1
#define mas_c_A 19

#define mas_r_Z 1
#define mas_c_Z 25

#define mas_r_a 1
#define mas_c_a 7

#define mas_r_b 1
#define mas_c_b 16

#define mas_r_z 1
#define mas_c_z 28

/* Mnemonic names for data entry items. */

typedef struct mas_enam mas_enam;

struct mas_enam
 {
  pdf_itm *e1;
  pdf_itm *e2;
 };

/* Mnemonic names for display only items. */

typedef struct mas_dnam mas_dnam;

struct mas_dnam
 {
  pdf_itm *d1;
  pdf_itm *d2;
 };

/* Control block initialization function. */

int mas_pagini(void);

