/* Sizes of all arrays. */

#define x_tcnt 2
#define x_ecnt 1
#define x_dcnt 0
#define x_ocnt 0
#define x_scnt 0

/* Mnemonic names for data entry items. */

typedef struct x_enam x_enam;

struct x_enam
 {
  pdf_itm *a;
 };

/* Control block initialization function. */

int x_pagini(void);

