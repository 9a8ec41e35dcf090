/* Sizes of all arrays. */

#define mas_tcnt 0
#define mas_ecnt 17
#define mas_dcnt 0
#define mas_ocnt 0
#define mas_scnt 2

/* Mnemonic names for data entry items. */

typedef struct mas_enam mas_enam;

struct mas_enam
 {
  pdf_itm *i1;
  pdf_itm *i2;
  pdf_itm *i3;
  pdf_itm *i4;
  pdf_itm *i5;
  pdf_itm *i6;
  pdf_itm *i7;
  pdf_itm *i8;
  pdf_itm *i9;
  pdf_itm *i10;
  pdf_itm *i11;
  pdf_itm *i12;
  pdf_itm *i13;
  pdf_itm *i14;
  pdf_itm *i15;
  pdf_itm *i16;
  pdf_itm *i17;
 };

/* Control block initialization function. */

int mas_pagini(void);

/* Prototypes for search key functions. */

int mas_sf_1(pdf_map map);
int mas_sf_2(pdf_map map);

