// What the tests ask of the runtime beyond its interface: the open-stream
// list of the streams and the number of outputs the output module lists.
// Only tests include this header; the product defines these but never
// declares them.
#pragma once

#include <cstddef>

#include "lst.h"

// The list of open streams (iol.cpp).
lst_head* iol_openlist();

// Outputs created and neither committed nor abandoned (out.cpp).
std::size_t out_listed();
