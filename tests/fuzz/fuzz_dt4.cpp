// Fuzz target for the date and time parsers: every line of the input is
// offered to dt4_parse and dt4_tparse. A text they accept must give a value
// that their own text forms write back and that parses again to the same
// value; a text they refuse must leave the time as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dt4.h"
#include "fuzz_check.h"

namespace {

bool same(const dt4_dat& a, const dt4_dat& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// A text form of the date must parse back to the date.
void round_trip_date(const dt4_dat& date, const char* form) {
    const std::vector<char> text = fuzz_cstring(form);
    dt4_dat again{7, 7, 7};
    FUZZ_CHECK(dt4_parse(&again, text.data()) == 0);
    FUZZ_CHECK(same(again, date));
}

void check_date(const char* text) {
    dt4_dat date{0xBEEF, 0xEE, 0xEE};
    if (dt4_parse(&date, text) != 0) return;
    const std::size_t len = std::strlen(text);
    if (len == 0) {
        FUZZ_CHECK(date.year == 0 && date.month == 0 && date.day == 0);
        return;
    }
    FUZZ_CHECK(len == 6 || len == 8 || len == 10);
    // A date given as text is a date: year 0 would read as "no date".
    FUZZ_CHECK(date.year != 0);
    FUZZ_CHECK(date.month >= 1 && date.month <= 12);
    FUZZ_CHECK(date.day >= 1 && date.day <= dt4_mdays(date.month, date.year));

    char out[16];
    FUZZ_CHECK(dt4_fmt(out, date, 1) == 10);
    FUZZ_CHECK(std::strlen(out) == 10);
    round_trip_date(date, out);
    FUZZ_CHECK(dt4_fmtpack(out, date, 1) == 8);
    round_trip_date(date, out);
    if (date.year >= 1900 && date.year <= 1999) {
        // The two-digit forms stand for the 1900s.
        FUZZ_CHECK(dt4_fmt(out, date, 0) == 8);
        round_trip_date(date, out);
        FUZZ_CHECK(dt4_fmtpack(out, date, 0) == 6);
        round_trip_date(date, out);
    }
}

void round_trip_time(dt4_time value, const char* form) {
    const std::vector<char> text = fuzz_cstring(form);
    dt4_time again = 0xBEEF;
    FUZZ_CHECK(dt4_tparse(&again, text.data()) == 0);
    FUZZ_CHECK(again == value);
}

void check_time(const char* text) {
    dt4_time value = 0xBEEF;
    if (dt4_tparse(&value, text) != 0) {
        FUZZ_CHECK(value == 0xBEEF);
        return;
    }
    if (text[0] == '\0') {
        FUZZ_CHECK(value == 0);
        return;
    }
    FUZZ_CHECK(value >= 1 && value <= 1440);

    char out[16];
    dt4_tfmt(out, value);
    FUZZ_CHECK(std::strlen(out) == 7);
    // The seven-place form pads a one-digit hour with a blank, which is no
    // part of a time as typed.
    round_trip_time(value, out[0] == ' ' ? out + 1 : out);
    const std::int16_t n = dt4_tshort(out, value);
    FUZZ_CHECK(n >= 3 && static_cast<std::size_t>(n) == std::strlen(out));
    round_trip_time(value, out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const std::string& line : fuzz_lines(data, size)) {
        const std::vector<char> text = fuzz_cstring(line);
        check_date(text.data());
        check_time(text.data());
    }
    return 0;
}
