/* Sizes of all arrays. */

#define second_tcnt 0
#define second_ecnt 0
#define second_dcnt 0
#define second_ocnt 0
#define second_scnt 0

/* Control block initialization function. */

int second_pagini(void);

/* Miscellaneous function prototypes. */

int first_prep(pdf_map map);

