/* The application's record module: the data run time's declarations, then
   the generated definitions and initialization code. */
#include "ddf_stub.h"
#include "cust.da"
#include "cust.di"
