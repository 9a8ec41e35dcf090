// The window-system start of tools that link the window classes: jmp_init
// creates the root window through it.
#include "jmp.h"
#include "win.h"

void jmp_winstart() { win_start(); }
