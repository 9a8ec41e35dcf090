// Number formatting and parsing in radixes 2 to 36.
#pragma once

#include <cstdint>

extern const char num_digits[37];

// Writes value into out (needs width + 1 bytes when terminate is set);
// justify 'r' or 'l' pads with blanks. 1 when digits or sign were dropped.
std::int16_t num_fmt(std::int32_t value, char* out, std::int16_t width, std::int16_t radix,
                     std::int16_t justify, std::int16_t terminate);

// Reads a number from at most n bytes of text; the count of bytes used.
std::uint16_t num_parse(const char* text, std::uint16_t n, std::int32_t* result,
                        std::int16_t radix);
