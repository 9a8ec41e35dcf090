/* The application's page module: the run times' declarations, the record's
   and the page's declarations, then the page's definitions and its
   initialization code. */
#include "pdf_stub.h"
#include "cust.dh"
#include "cust.dx"
#include "cust.pa"
#include "cust.pi"
