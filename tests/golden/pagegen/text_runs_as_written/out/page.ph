/* Sizes of all arrays. */

#define mas_tcnt 10
#define mas_ecnt 2
#define mas_dcnt 0
#define mas_ocnt 0
#define mas_scnt 0

/* Miscellaneous position markers. */

#define mas_r_c 4
#define mas_c_c 14

/* Mnemonic names for data entry items. */

typedef struct mas_enam mas_enam;

struct mas_enam
 {
  pdf_itm *a;
  pdf_itm *b;
 };

/* Control block initialization function. */

int mas_pagini(void);

