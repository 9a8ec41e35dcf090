// The outputs of a run.
#include "out.h"

#include "plat.h"

void out_track(const char* name) { plat_pending_add(name); }

void out_untrack(const char* name) { plat_pending_drop(name); }
