/* The application's record module: the data run time's declarations, then
   the record's generated definitions and its initialization code. */
#include "ddf_stub.h"
#include "cust.da"
#include "cust.di"
