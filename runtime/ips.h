// Line scanner: takes several fields from one line in one call, driven by a
// format of field letters, and the field takers it is built from.
//
// Field letters (blanks between letters are ignored):
//   k   command word (str_word)            text destination [, capacity after ">"]
//   w   word, quotes removed (ips_word)     text destination [, capacity after ">"]
//   *   token, quotes kept (str_token)      text destination [, capacity after ">"]
//   ,   comma-separated value (ips_comma)   text destination [, capacity after ">"]
//   c   the next byte (ips_char)            character destination
//   s   skip blanks (str_skipbl)            -
//   d h o b  number, radix 10 16 8 2; "s" or nothing after the letter: a
//       16-bit destination (std::int16_t*), "l": a 32-bit one (std::int32_t*)
// A text field without ">" has a capacity of 140. Capacities count the NUL.
//
// The destinations are typed: each argument after the format becomes an
// ips_arg, so the compiler refuses a destination of a type no letter takes.
// A letter that meets an argument of the wrong kind, or no argument at all,
// ends the scan with ips_badfmt, as an unknown letter does.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include "str.h"

// No digit where a number was expected, or a 16-bit number out of range.
constexpr std::int16_t ips_badnum = 802;
// A format letter the scanner does not know.
constexpr std::int16_t ips_badfmt = 803;

// Capacity of a text field given without ">".
constexpr std::uint16_t ips_defsize = 140;

// One destination (or capacity) of a scan.
struct ips_arg {
    enum class kind : std::uint8_t { text, number16, number32, capacity };

    kind what;
    union {
        char* text;
        std::int16_t* number16;
        std::int32_t* number32;
    };
    std::uint16_t size;

    ips_arg(char* p) : what(kind::text), text(p), size(0) {}
    ips_arg(std::int16_t* p) : what(kind::number16), number16(p), size(0) {}
    ips_arg(std::int32_t* p) : what(kind::number32), number32(p), size(0) {}
    // A capacity: any integer; values beyond 16 bits are cut to 16 bits as
    // the 16-bit argument of the format would be.
    template <std::integral I>
        requires(!std::same_as<I, bool> && !std::same_as<I, char>)
    ips_arg(I n) : what(kind::capacity), text(nullptr), size(static_cast<std::uint16_t>(n)) {}
};

// The engine: the fields of format from the line at *cursor, into args[0..n).
std::int16_t ips_vscan(const char** cursor, const char* format, const ips_arg* args,
                       std::size_t n);

// The fields on the caller's cursor: afterwards it stands after the last
// field taken.
template <class... A>
    requires(std::constructible_from<ips_arg, A> && ...)
std::int16_t ips_scan(const char** cursor, const char* format, A... args) {
    const std::array<ips_arg, sizeof...(A)> list{ips_arg(args)...};
    return ips_vscan(cursor, format, list.data(), list.size());
}

// The same on a private copy of the line pointer: the caller's does not move.
template <class... A>
    requires(std::constructible_from<ips_arg, A> && ...)
std::int16_t ips_scanl(const char* line, const char* format, A... args) {
    const char* cursor = line;
    return ips_scan(&cursor, format, args...);
}

// A word: blanks skipped; a word that opens with ' or " runs to the same
// quote and is stored without the quotes, else it runs to a blank or a
// control byte. 0, or str_eol for an empty line or an unclosed quote.
std::int16_t ips_word(const char** cursor, char* out, std::uint16_t size);
// A comma-separated value, blanks included; quotes removed. 0, or str_eol
// for an unclosed quote (the end of the line is an empty value, 0).
std::int16_t ips_comma(const char** cursor, char* out, std::uint16_t size);
// The byte at the cursor; str_eol (NUL stored, cursor kept) at the end.
std::int16_t ips_char(const char** cursor, char* out);
// A number of the radix after blanks; 0, str_eol or ips_badnum (result 0).
std::int16_t ips_long(const char** cursor, std::int32_t* result, std::int16_t radix);
// The same for a signed 16-bit result; out of range is ips_badnum.
std::int16_t ips_short(const char** cursor, std::int16_t* result, std::int16_t radix);
