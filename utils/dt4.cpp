// Dates and times of day. Numbers are written with num_fmt right-aligned in
// blanks; the date forms then turn those blanks into zeros, the time forms
// zero-pad only the first place of the minute.
#include "dt4.h"

#include "num.h"
#include "plat.h"
#include "str.h"

namespace {

constexpr std::int16_t right = 'r';

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Number of digits (at most max) at the start of text.
std::uint16_t digit_run(const char* text, std::uint16_t max) {
    // The NUL is no digit, so the scan ends at the end of the text and cannot run past it even
    // when max is larger than what is left.
    std::uint16_t n = 0;
    while (n < max && is_digit(text[n])) ++n;
    return n;
}

// width places of value, right-aligned in blanks, no NUL.
void put_field(char* out, std::int32_t value, std::int16_t width) {
    num_fmt(value, out, width, 10, right, 0);
}

void put_blanks(char* out, std::int16_t n) {
    // Writes n blanks and the NUL, so out needs room for n + 1 characters.
    for (std::int16_t i = 0; i < n; ++i) out[i] = ' ';
    out[n] = '\0';
}

}  // namespace

void dt4_today(dt4_dat* date) {
    const plat_clock c = plat_now();
    date->year = static_cast<std::uint16_t>(c.year);
    date->month = static_cast<std::uint8_t>(c.month);
    date->day = static_cast<std::uint8_t>(c.day);
}

void dt4_now(dt4_time* time) {
    // The added 1 keeps midnight apart from 0, the value of no time: 00:00 becomes 1 and 23:59
    // becomes 1440. Seconds are dropped.
    const plat_clock c = plat_now();
    *time = static_cast<dt4_time>(c.hour * 60 + c.minute + 1);
}

std::int16_t dt4_fmt(char* out, dt4_dat date, std::int16_t four) {
    const std::int16_t len = four ? 10 : 8;
    if (date.year == 0) {
        put_blanks(out, len);
        return len;
    }
    put_field(out, date.month, 2);
    out[2] = '/';
    put_field(out + 3, date.day, 2);
    out[5] = '/';
    if (four) put_field(out + 6, date.year, 4);
    else put_field(out + 6, date.year % 100, 2);
    // The fields carry no NUL of their own, so it must be set before dt4_zerofill, which runs
    // until it meets one. For March 5, 1993, " 3/ 5/93" then becomes "03/05/93".
    out[len] = '\0';
    dt4_zerofill(out);
    return len;
}

std::int16_t dt4_fmtpack(char* out, dt4_dat date, std::int16_t four) {
    if (date.year == 0) {
        out[0] = '\0';
        return 0;
    }
    const std::int16_t len = four ? 8 : 6;
    put_field(out, date.month, 2);
    put_field(out + 2, date.day, 2);
    if (four) put_field(out + 4, date.year, 4);
    else put_field(out + 4, date.year % 100, 2);
    out[len] = '\0';
    dt4_zerofill(out);
    return len;
}

std::int16_t dt4_fmtsort(char* out, dt4_dat date) {
    // The blanks of no date must return before the zero fill, which would turn them into
    // "00000000".
    if (date.year == 0) {
        put_blanks(out, 8);
        return 8;
    }
    // With the year first and every place filled, comparing two results as text also orders them
    // by date; the blanks of no date sort before any digit.
    put_field(out, date.year, 4);
    put_field(out + 4, date.month, 2);
    put_field(out + 6, date.day, 2);
    out[8] = '\0';
    dt4_zerofill(out);
    return 8;
}

void dt4_zerofill(char* text) {
    for (; *text != '\0'; ++text)
        if (*text == ' ') *text = '0';
}

std::int16_t dt4_mdays(std::int16_t month, std::uint16_t year) {
    switch (month) {
    case 2:
        // By this test 1996 and 2000 have 29 days, 1900 and 1993 have 28.
        return (year % 4 == 0 && (year % 100 != 0 || year % 400 == 0)) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}

std::int16_t dt4_parse(dt4_dat* date, const char* text) {
    const std::uint16_t len = str_len(text);
    if (len == 0) {
        date->year = 0;
        date->month = 0;
        date->day = 0;
        return 0;
    }
    std::uint16_t daypos, yearpos, yearlen;
    // A slash in the third place selects the separated layout; anything else is read as packed
    // digits. Only lengths 8 and 10, or 6 and 8, pass, so a 7-character text fails in both.
    if (len > 6 && text[2] == '/') {
        if (text[5] != '/') return 1;
        daypos = 3;
        yearpos = 6;
        if (len == 8) yearlen = 2;
        else if (len == 10) yearlen = 4;
        else return 1;
    } else {
        daypos = 2;
        yearpos = 4;
        if (len == 6) yearlen = 2;
        else if (len == 8) yearlen = 4;
        else return 1;
    }

    // The year is digits only: a minus sign, which the number reader would
    // take, is no part of a year.
    if (digit_run(text + yearpos, yearlen) != yearlen) return 1;
    std::int32_t year = 0;
    num_parse(text + yearpos, yearlen, &year, 10);
    // A two-digit year always falls in 1900 to 1999: "93" gives 1993 and "05" gives 1905. Only a
    // four-digit year can therefore still be 0 below.
    if (yearlen == 2) year += 1900;
    // Year 0 is the value of "no date": a typed year 0000 would turn a date
    // the caller was told is valid into no date at all.
    if (year == 0) return 1;
    date->year = static_cast<std::uint16_t>(year);

    std::int32_t month = 0;
    // Both characters must belong to the number, and the range test also turns away a signed
    // value.
    if (num_parse(text, 2, &month, 10) != 2 || month < 1 || month > 12) return 1;
    date->month = static_cast<std::uint8_t>(month);

    std::int32_t day = 0;
    // The day comes last because its limit needs the month and the year already stored: 02/29/96
    // passes, 02/29/93 does not.
    if (num_parse(text + daypos, 2, &day, 10) != 2 || day < 1 ||
        day > dt4_mdays(static_cast<std::int16_t>(month), date->year))
        return 1;
    date->day = static_cast<std::uint8_t>(day);
    return 0;
}

void dt4_tsplit(dt4_time time, std::int16_t* hour, std::int16_t* minute, char* letter) {
    // No time (0) also becomes 1440 and would show as 11:59pm, so callers that want it blank or
    // empty must test for 0 first.
    if (time > 1440 || time < 1) time = 1440;
    // Taking off the 1 gives plain minutes since midnight: 546 becomes 545, which is hour 9 and
    // minute 5. Value 1 gives hour 0, shown as 12 with 'a'; 721 gives hour 12 with 'p'.
    const std::int16_t m = static_cast<std::int16_t>(time - 1);
    std::int16_t h = static_cast<std::int16_t>(m / 60);
    *minute = static_cast<std::int16_t>(m - h * 60);
    *letter = 'a';
    if (h == 0) {
        h = 12;
    } else if (h == 12) {
        *letter = 'p';
    } else if (h > 12) {
        h = static_cast<std::int16_t>(h - 12);
        *letter = 'p';
    }
    *hour = h;
}

void dt4_tfmt(char* out, dt4_time time) {
    std::int16_t hour, minute;
    char letter;
    dt4_tsplit(time, &hour, &minute, &letter);
    put_field(out, hour, 2);
    out[2] = ':';
    put_field(out + 3, minute, 2);
    // Only the minute is padded with a zero; the hour keeps its blank, so " 9:05am" and "12:00pm"
    // line up.
    if (out[3] == ' ') out[3] = '0';
    out[5] = letter;
    out[6] = 'm';
    out[7] = '\0';
}

std::int16_t dt4_tfmt7(char* out, dt4_time time) {
    if (time == 0) put_blanks(out, 7);
    else dt4_tfmt(out, time);
    return 7;
}

std::int16_t dt4_tshort(char* out, dt4_time time) {
    if (time == 0) {
        out[0] = '\0';
        return 0;
    }
    std::int16_t hour, minute;
    char letter;
    dt4_tsplit(time, &hour, &minute, &letter);
    // Here the hour is not padded to two places, so its length varies and the rest is appended at
    // the position str_len finds.
    num_fmt(hour, out, 2, 10, 0, 1);
    std::uint16_t n = str_len(out);
    // A full hour leaves out the minute: 541 gives "9am", 546 gives "9:05am".
    if (minute != 0) {
        out[n++] = ':';
        put_field(out + n, minute, 2);
        if (out[n] == ' ') out[n] = '0';
        n = static_cast<std::uint16_t>(n + 2);
    }
    out[n++] = letter;
    out[n++] = 'm';
    out[n] = '\0';
    return static_cast<std::int16_t>(n);
}

std::int16_t dt4_tnum(char* out, dt4_time time) {
    if (time == 0) {
        put_blanks(out, 4);
        return 4;
    }
    if (time > 1440) time = 1440;
    num_fmt(time, out, 4, 10, right, 1);
    return 4;
}

std::int16_t dt4_tparse(dt4_time* time, const char* text) {
    if (text[0] == '\0') {
        *time = 0;
        return 0;
    }
    const char* p = text;

    // At most two digits are taken; a third, as in "123", stays behind and fails the test for the
    // end of the text.
    std::uint16_t n = digit_run(p, 2);
    if (n == 0) return 1;
    std::int32_t hour = 0;
    num_parse(p, n, &hour, 10);
    p += n;
    if (hour < 1 || hour > 12) return 1;

    std::int32_t minute = 0;
    // One minute digit is enough, so "9:5" reads as 9:05, but a colon with no digit after it is
    // refused.
    if (*p == ':') {
        ++p;
        n = digit_run(p, 2);
        if (n == 0) return 1;
        num_parse(p, n, &minute, 10);
        p += n;
        if (minute > 59) return 1;
    }

    bool morning;
    if (*p == 'a' || *p == 'A' || *p == 'p' || *p == 'P') {
        morning = (*p == 'a' || *p == 'A');
        ++p;
        if (*p == 'm' || *p == 'M') ++p;
    } else {
        // Without a letter, office hours decide: 9 to 11 are morning,
        // 12 and 1 to 8 afternoon.
        morning = (hour >= 9 && hour <= 11);
    }
    // Anything left over, a trailing blank included, refuses the text before the caller's time is
    // touched.
    if (*p != '\0') return 1;

    // Hour 12 is the first hour of its half day, so it adds no hours of its own: "12:30am" gives
    // 31, "12:30pm" gives 751, and "3p" gives 15 * 60 + 1 = 901.
    std::int32_t value;
    if (morning) value = (hour == 12) ? minute + 1 : hour * 60 + minute + 1;
    else value = (hour == 12) ? 720 + minute + 1 : (hour + 12) * 60 + minute + 1;
    *time = static_cast<dt4_time>(value);
    return 0;
}
