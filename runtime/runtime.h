// The runtime core in one include.
#pragma once

#include "iol.h"
#include "ips.h"
#include "jmp.h"
#include "key.h"
#include "lst.h"
#include "num.h"
#include "out.h"
#include "str.h"
#include "vid.h"
