/* Sizes of all arrays. */

#define Pg_tcnt 0
#define Pg_ecnt 1
#define Pg_dcnt 1
#define Pg_ocnt 0
#define Pg_scnt 0

/* Mnemonic names for data entry items. */

typedef struct Pg_enam Pg_enam;

struct Pg_enam
 {
  pdf_itm *x;
 };

/* Mnemonic names for display only items. */

typedef struct Pg_dnam Pg_dnam;

struct Pg_dnam
 {
  pdf_itm *y;
 };

/* Control block initialization function. */

int Pg_pagini(void);

/* Miscellaneous function prototypes. */

int myprep(pdf_map map);
void myerr(pdf_map map);

