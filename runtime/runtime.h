// The runtime core in one include.
#pragma once

#include "front.h"
#include "iol.h"
#include "ips.h"
#include "jmp.h"
#include "key.h"
#include "lst.h"
#include "mem.h"
#include "num.h"
#include "out.h"
#include "state.h"
#include "str.h"
#include "vid.h"
