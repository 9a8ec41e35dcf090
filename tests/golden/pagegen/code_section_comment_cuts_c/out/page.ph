/* Sizes of all arrays. */

#define mas_tcnt 0
#define mas_ecnt 0
#define mas_dcnt 0
#define mas_ocnt 0
#define mas_scnt 0

/* Control block initialization function. */

int mas_pagini(void);

