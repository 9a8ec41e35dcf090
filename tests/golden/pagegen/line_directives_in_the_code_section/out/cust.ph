/* Sizes of all arrays. */

#define pg_tcnt 0
#define pg_ecnt 0
#define pg_dcnt 0
#define pg_ocnt 0
#define pg_scnt 0

/* Control block initialization function. */

int pg_pagini(void);

