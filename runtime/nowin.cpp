// Tools without the window classes link this empty window-system start.
#include "jmp.h"

void jmp_winstart() {}
