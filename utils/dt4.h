// Dates and times of day: the date value, the time-of-day value, their text
// forms and their parsers. Every text form is written into a buffer that the
// caller provides, at least the returned length plus one byte long (the text
// is always NUL-terminated). Nothing here prints.
#pragma once

#include <cstdint>

// A calendar date; year 0 means "no date".
struct dt4_dat {
    std::uint16_t year;  // full year, 1993
    std::uint8_t month;  // 1 to 12
    std::uint8_t day;    // 1 to the days of the month
};

// Minutes since midnight plus 1: 1 is 00:00, 1440 is 23:59; 0 means "no time".
using dt4_time = std::uint16_t;

// Today's date and the current time of day from the local clock.
void dt4_today(dt4_dat* date);
void dt4_now(dt4_time* time);

// MM/DD/YY (four 0) or MM/DD/YYYY (four non-zero), zero-padded; no date gives
// 8 or 10 blanks. Returns the length.
std::int16_t dt4_fmt(char* out, dt4_dat date, std::int16_t four);
// MMDDYY or MMDDYYYY without separators; no date gives "" and 0.
std::int16_t dt4_fmtpack(char* out, dt4_dat date, std::int16_t four);
// YYYYMMDD; no date gives 8 blanks. Returns 8.
std::int16_t dt4_fmtsort(char* out, dt4_dat date);
// Turns every blank of text into "0".
void dt4_zerofill(char* text);
// Days in the month (28 to 31); a month outside 1 to 12 has 31.
std::int16_t dt4_mdays(std::int16_t month, std::uint16_t year);
// Reads MM/DD/YY, MM/DD/YYYY, MMDDYY or MMDDYYYY; "" is no date. 0 when the
// text is a valid date, 1 when not (the date may then be partly filled). A
// year 0000 is refused, since year 0 is no date.
std::int16_t dt4_parse(dt4_dat* date, const char* text);

// The 12-hour clock parts of a time: hour 1 to 12, minute 0 to 59, letter
// 'a' or 'p'. A value outside 1 to 1440 (no time included) counts as 1440.
void dt4_tsplit(dt4_time time, std::int16_t* hour, std::int16_t* minute, char* letter);
// Seven characters, " 9:05am", "12:00pm" (no test for "no time").
void dt4_tfmt(char* out, dt4_time time);
// dt4_tfmt, but no time gives 7 blanks. Returns 7.
std::int16_t dt4_tfmt7(char* out, dt4_time time);
// The short form "9am", "9:05am", "12:30pm"; no time gives "" and 0.
// Returns the length.
std::int16_t dt4_tshort(char* out, dt4_time time);
// The value itself right-aligned in 4 places (above 1440 counts as 1440);
// no time gives 4 blanks. Returns 4.
std::int16_t dt4_tnum(char* out, dt4_time time);
// Reads "9", "9:05", "3p", "12:30am" and the like; "" is no time. 0 when the
// text is a valid time (stored), 1 when not (the time is left as it was).
std::int16_t dt4_tparse(dt4_time* time, const char* text);
