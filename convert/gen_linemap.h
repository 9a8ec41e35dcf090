// Converter frame, inside: the line map of --line-directives. The writers of
// gen_frame.cpp tell it what goes into each output, so that it knows at any
// moment which line of which file the C compiler will count the next text
// in; gen_from and gen_own then write a #line directive wherever that count
// would be wrong. Nothing here is seen outside the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gen.h"

// A run starts with every output at its first line, in its own count, and
// with the names the directives show (the definition's and the outputs',
// through the prefix maps). Called by gen_open once the names are built.
void gen_map_open();

// Before bytes go into an output: the directive back to the output's own
// count that gen_own asked for, once the text stands at the start of a line.
void gen_map_before(gen_outfile out);

// After bytes went into an output: their line feeds counted. The room of
// gen_detail::extend is counted at the next call, when it has been filled.
void gen_map_wrote(gen_outfile out, const char* bytes, std::size_t n);
void gen_map_room(gen_outfile out, const char* room, std::size_t n);

// Bytes straight into an output, for a directive: no directive before them,
// not counted (the caller counts them); a write failure is reported as every
// write failure is. In gen_frame.cpp, beside the other writers.
void gen_map_put(gen_outfile out, const char* bytes, std::size_t n);

// --line-prefix-map=OLD=NEW, in the order given; gen_options starts with none.
void gen_map_addprefix(std::string_view old_prefix, std::string_view new_prefix);
void gen_map_noprefixes();
