/* Sizes of all arrays. */

#define mas_tcnt 2
#define mas_ecnt 2
#define mas_dcnt 0
#define mas_ocnt 0
#define mas_scnt 0

/* Mnemonic names for data entry items. */

typedef struct mas_enam mas_enam;

struct mas_enam
 {
  pdf_itm *name;
  pdf_itm *zip;
 };

/* Control block initialization function. */

int mas_pagini(void);

