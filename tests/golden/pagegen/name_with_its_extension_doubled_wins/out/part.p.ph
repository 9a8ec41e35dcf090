/* Sizes of all arrays. */

#define two_tcnt 0
#define two_ecnt 0
#define two_dcnt 0
#define two_ocnt 0
#define two_scnt 0

/* Control block initialization function. */

int two_pagini(void);

