/* Sizes of all arrays. */

#define mas_tcnt 0
#define mas_ecnt 3
#define mas_dcnt 0
#define mas_ocnt 17
#define mas_scnt 0

/* Mnemonic names for data entry items. */

typedef struct mas_enam mas_enam;

struct mas_enam
 {
  pdf_itm *a;
  pdf_itm *b;
  pdf_itm *c;
 };

/* Control block initialization function. */

int mas_pagini(void);

/* Prototypes for data entry item options. */

int mas_tf_1(pdf_map map);
int f1(pdf_map map);
int f3(pdf_map map);
int f3(pdf_map map);
int f2(pdf_map map);
extern pdf_mas sp_p;
int f7(pdf_map map);
int f6(pdf_map map);
int f5(pdf_map map);
int f4(pdf_map map);

