/* Sizes of all arrays. */

#define mas_tcnt 0
#define mas_ecnt 2
#define mas_dcnt 0
#define mas_ocnt 5
#define mas_scnt 0

/* Mnemonic names for data entry items. */

typedef struct mas_enam mas_enam;

struct mas_enam
 {
  pdf_itm *a;
  pdf_itm *b;
 };

/* Control block initialization function. */

int mas_pagini(void);

/* Prototypes for data entry item options. */

int app_table2(pdf_map map);
int mas_tf_2(pdf_map map);
int mas_tf_4(pdf_map map);
int app_table(pdf_map map);

