// Allocation policy: the test seam's answer.
#include "mem.h"

#include "plat.h"

bool mem_allocfault() { return plat_alloc_fault(); }
