/* Sizes of all arrays. */

#define ppppppppppppppppppppppppppppppp_tcnt 0
#define ppppppppppppppppppppppppppppppp_ecnt 1
#define ppppppppppppppppppppppppppppppp_dcnt 0
#define ppppppppppppppppppppppppppppppp_ocnt 1
#define ppppppppppppppppppppppppppppppp_scnt 0

/* Mnemonic names for data entry items. */

typedef struct ppppppppppppppppppppppppppppppp_enam ppppppppppppppppppppppppppppppp_enam;

struct ppppppppppppppppppppppppppppppp_enam
 {
  pdf_itm *itemnamethatislongerthanthirtyo;
 };

/* Control block initialization function. */

int ppppppppppppppppppppppppppppppp_pagini(void);

