// The date and time routines: text forms, parsers and the clock readers.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "dt4.h"
#include "plat_test.h"

namespace {

// An output buffer pre-filled with a marker, so a test sees both the text
// and whether anything was written past its NUL.
struct outbuf {
    // The longest text tested is the ten characters of 12/21/1993, which with its NUL and one
    // marker byte takes 12 of these 32 bytes.
    char b[32];
    // The marker must be a character that none of the expected texts contains, or an overrun could
    // look like an untouched byte.
    outbuf() { std::memset(b, '#', sizeof b); }
    // The text, and a check that the byte after its NUL is untouched.
    std::string text(std::int16_t len) const {
        // The caller passes the length the routine reported or promised, so a wrong return value
        // shows up here too. Both this byte and the next are read, so len may be 30 at most.
        EXPECT_EQ('\0', b[len]) << "text not ended at its length";
        EXPECT_EQ('#', b[len + 1]) << "written past the end of the text";
        return std::string(b, static_cast<std::size_t>(len));
    }
};

// ---- time of day ------------------------------------------------------

struct split_case {
    // A time is the minute of the day plus one, so 1 to 1440 cover the day and 0 stays free for no
    // time.
    dt4_time t;
    std::int16_t hour, minute;
    char letter;
};

TEST(dt4_tsplit, twelve_hour_clock_and_out_of_range_values) {
    // 781 stands for minute 780, which is 13 * 60 and so 1:00 p. Hour 0 and hour 12 are both shown
    // as 12, and values outside 1 to 1440 are taken as 1440.
    const split_case cases[] = {
        {1, 12, 0, 'a'},      // midnight
        {60, 12, 59, 'a'},
        {61, 1, 0, 'a'},
        {720, 11, 59, 'a'},
        {721, 12, 0, 'p'},    // noon
        {781, 1, 0, 'p'},
        {1440, 11, 59, 'p'},  // 23:59
        {0, 11, 59, 'p'},     // no time counts as 1440
        {1441, 11, 59, 'p'},
        {65535, 11, 59, 'p'},
    };
    for (const auto& c : cases) {
        // No case expects -1 or a question mark, so an output that is left unset fails its
        // comparison.
        std::int16_t h = -1, m = -1;
        char l = '?';
        dt4_tsplit(c.t, &h, &m, &l);
        EXPECT_EQ(c.hour, h) << "t=" << c.t;
        EXPECT_EQ(c.minute, m) << "t=" << c.t;
        EXPECT_EQ(c.letter, l) << "t=" << c.t;
    }
}

struct tform_case {
    dt4_time t;
    // Seven characters wide, with a blank before a one-digit hour; no time gives seven blanks.
    const char* fmt7;
    // Drops the leading blank, and the minutes as well when they are zero: 541 gives 9am but 546
    // gives 9:05am. No time gives an empty text.
    const char* shortform;
    // The stored number itself, right-aligned in four places, with larger values cut to 1440 and
    // blanks for no time.
    const char* num;
};

TEST(dt4_time_forms, seven_short_and_number_forms) {
    const tform_case cases[] = {
        {0, "       ", "", "    "},
        {1, "12:00am", "12am", "   1"},
        {541, " 9:00am", "9am", " 541"},
        {546, " 9:05am", "9:05am", " 546"},
        {608, "10:07am", "10:07am", " 608"},
        {660, "10:59am", "10:59am", " 660"},
        {721, "12:00pm", "12pm", " 721"},
        {751, "12:30pm", "12:30pm", " 751"},
        {1261, " 9:00pm", "9pm", "1261"},
        {1440, "11:59pm", "11:59pm", "1440"},
        {1441, "11:59pm", "11:59pm", "1440"},
        {9999, "11:59pm", "11:59pm", "1440"},
    };
    for (const auto& c : cases) {
        outbuf a, b, n;
        EXPECT_EQ(7, dt4_tfmt7(a.b, c.t));
        EXPECT_EQ(c.fmt7, a.text(7)) << "t=" << c.t;
        // This form varies in length, so the returned length is checked against the expected text
        // and then used to find where the NUL must be.
        const std::int16_t len = dt4_tshort(b.b, c.t);
        EXPECT_EQ(static_cast<std::int16_t>(std::strlen(c.shortform)), len) << "t=" << c.t;
        EXPECT_EQ(c.shortform, b.text(len)) << "t=" << c.t;
        EXPECT_EQ(4, dt4_tnum(n.b, c.t));
        EXPECT_EQ(c.num, n.text(4)) << "t=" << c.t;
    }
}

TEST(dt4_tfmt, writes_a_time_even_for_no_time) {
    // Only dt4_tfmt7 and dt4_tshort test for 0; the bare form shows 1440.
    outbuf a, b;
    dt4_tfmt(a.b, 0);
    EXPECT_EQ("11:59pm", a.text(7));
    dt4_tfmt(b.b, 546);
    EXPECT_EQ(" 9:05am", b.text(7));
}

struct tparse_case {
    const char* text;
    dt4_time value;
};

TEST(dt4_tparse, accepted_texts) {
    // Minutes may have one digit: 3:5p is 15 * 60 + 5 + 1 = 906. An empty text is valid and means
    // no time, and the letter may be in either case, with or without the m.
    const tparse_case cases[] = {
        {"", 0},
        {"9", 541},        // 9 to 11 without a letter are morning
        {"11", 661},
        {"10:07", 608},
        {"3", 901},        // 1 to 8 and 12 without a letter are afternoon
        {"1", 781},
        {"8:30", 1231},
        {"12", 721},
        {"12p", 721},
        {"12a", 1},
        {"12:30am", 31},
        {"12:00AM", 1},
        {"3:5p", 906},
        {"3:05PM", 906},
        {"9a", 541},
        {"9p", 1261},
        {"9:05am", 546},
        {"09:00", 541},
        {"11:59pm", 1440},
        {"11:59P", 1440},
        {"7:00A", 421},
    };
    for (const auto& c : cases) {
        // 4321 lies outside the valid times, so the test notices when a successful parse stores
        // nothing, also for the empty text that must store 0.
        dt4_time t = 4321;
        EXPECT_EQ(0, dt4_tparse(&t, c.text)) << '"' << c.text << '"';
        EXPECT_EQ(c.value, t) << '"' << c.text << '"';
    }
}

TEST(dt4_tparse, refused_texts_leave_the_time_alone) {
    // The hour must be 1 to 12 and the minutes at most 59. Blanks are not skipped on either side,
    // and nothing may follow the letter and its optional m.
    const char* const cases[] = {
        "0", "00", "13", "123", "-1", "9:60", "9:99", "9:", "9:123", "9:5:0", ":30",
        "9x", "9m", "9am ", " 9", "9 am", "9pmx", "9amm", "12:-1", "a", "9:a",
    };
    for (const char* text : cases) {
        dt4_time t = 4321;
        EXPECT_EQ(1, dt4_tparse(&t, text)) << '"' << text << '"';
        EXPECT_EQ(4321, t) << '"' << text << '"';
    }
}

TEST(dt4_tparse, reads_back_every_short_and_seven_form) {
    // Starts at 1 because no time is written as blanks in the seven-character form, and the parser
    // does not take blanks. Both forms carry am or pm, so the parser's guess for a missing letter
    // plays no part here.
    for (dt4_time t = 1; t <= 1440; ++t) {
        char s[16];
        dt4_tshort(s, t);
        dt4_time back = 0;
        ASSERT_EQ(0, dt4_tparse(&back, s)) << s;
        ASSERT_EQ(t, back) << s;

        char f[16];
        dt4_tfmt7(f, t);
        // The parser refuses a leading blank, so the padding before a one-digit hour has to be
        // stepped over.
        const char* start = (f[0] == ' ') ? f + 1 : f;
        // Cleared again, since it still holds t from the short form and would match even if this
        // parse stored nothing.
        back = 0;
        ASSERT_EQ(0, dt4_tparse(&back, start)) << f;
        ASSERT_EQ(t, back) << f;
    }
}

// ---- dates --------------------------------------------------------------

struct dform_case {
    // Year 0 marks no date whatever the month and day say. The slash and sortable forms then keep
    // their width in blanks, while the packed forms become empty.
    dt4_dat d;
    const char* fmt2;
    const char* fmt4;
    const char* pack2;
    const char* pack4;
    const char* sort;
};

TEST(dt4_date_forms, slash_packed_and_sortable_forms) {
    // Years are padded to four digits, so 987 becomes 0987, and the two-digit forms keep the last
    // two digits, 87.
    const dform_case cases[] = {
        {{1993, 12, 21}, "12/21/93", "12/21/1993", "122193", "12211993", "19931221"},
        {{2005, 1, 2}, "01/02/05", "01/02/2005", "010205", "01022005", "20050102"},
        {{2000, 2, 29}, "02/29/00", "02/29/2000", "022900", "02292000", "20000229"},
        {{987, 3, 4}, "03/04/87", "03/04/0987", "030487", "03040987", "09870304"},
        {{0, 0, 0}, "        ", "          ", "", "", "        "},
        {{0, 5, 6}, "        ", "          ", "", "", "        "},  // year 0 is no date
    };
    for (const auto& c : cases) {
        const std::string what = std::string("date ") + c.fmt4;
        outbuf f2, f4, p2, p4, s;
        EXPECT_EQ(8, dt4_fmt(f2.b, c.d, 0));
        EXPECT_EQ(c.fmt2, f2.text(8)) << what;
        EXPECT_EQ(10, dt4_fmt(f4.b, c.d, 1));
        EXPECT_EQ(c.fmt4, f4.text(10)) << what;
        const std::int16_t l2 = dt4_fmtpack(p2.b, c.d, 0);
        EXPECT_EQ(static_cast<std::int16_t>(std::strlen(c.pack2)), l2) << what;
        EXPECT_EQ(c.pack2, p2.text(l2)) << what;
        // Any non-zero flag asks for the four-digit year, not just 1, which is why 7 is passed
        // here.
        const std::int16_t l4 = dt4_fmtpack(p4.b, c.d, 7);
        EXPECT_EQ(static_cast<std::int16_t>(std::strlen(c.pack4)), l4) << what;
        EXPECT_EQ(c.pack4, p4.text(l4)) << what;
        EXPECT_EQ(8, dt4_fmtsort(s.b, c.d));
        EXPECT_EQ(c.sort, s.text(8)) << what;
    }
}

TEST(dt4_zerofill, turns_only_blanks_into_zeros) {
    // The text is changed in place, so it has to be a writable array and not a pointer to a
    // literal.
    char text[] = " 1 2/ x ";
    dt4_zerofill(text);
    EXPECT_STREQ("0102/0x0", text);
    char empty[] = "";
    dt4_zerofill(empty);
    EXPECT_STREQ("", empty);
}

TEST(dt4_mdays, month_lengths_and_leap_years) {
    // A year divisible by 100 is a leap year only when 400 divides it too: 1900 and 2100 have 28
    // days in February, 2000 and 2400 have 29. A month outside 1 to 12 counts as 31 days.
    struct {
        std::int16_t month;
        std::uint16_t year;
        std::int16_t days;
    } const cases[] = {
        {2, 1996, 29}, {2, 1993, 28}, {2, 1900, 28}, {2, 2000, 29}, {2, 2100, 28},
        {2, 2400, 29}, {2, 1800, 28}, {2, 2024, 29}, {1, 1993, 31}, {3, 1993, 31}, {4, 1993, 30},
        {5, 1993, 31}, {6, 1993, 30}, {7, 1993, 31}, {8, 1993, 31}, {9, 1993, 30},
        {10, 1993, 31}, {11, 1993, 30}, {12, 1993, 31},
        {0, 1993, 31}, {13, 1993, 31}, {-1, 1993, 31},  // outside 1 to 12
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.days, dt4_mdays(c.month, c.year)) << c.month << "/" << c.year;
}

struct dparse_case {
    const char* text;
    // 0 when the text is accepted, 1 when it is refused. The empty text is accepted and gives the
    // all-zero date.
    std::int16_t result;
    dt4_dat d;  // compared only when the text is valid
};

TEST(dt4_parse, slash_and_packed_forms_with_two_and_four_digit_years) {
    // 12/21/93 and 12211993 are both eight characters long, so length alone does not tell the
    // forms apart. Month and day need two digits each and the year two or four, and the day is
    // checked against the length of that month in that year.
    const dparse_case cases[] = {
        {"", 0, {0, 0, 0}},
        {"12/21/93", 0, {1993, 12, 21}},
        {"12/21/1993", 0, {1993, 12, 21}},
        {"122193", 0, {1993, 12, 21}},
        {"12211993", 0, {1993, 12, 21}},
        {"01/02/05", 0, {1905, 1, 2}},  // two digits are a year of the 1900s
        {"01/02/2005", 0, {2005, 1, 2}},
        {"02/29/96", 0, {1996, 2, 29}},
        {"02/29/00", 1, {}},            // 1900 is no leap year
        {"02/28/00", 0, {1900, 2, 28}},
        {"02/29/2000", 0, {2000, 2, 29}},
        {"02/29/1900", 1, {}},
        {"02292000", 0, {2000, 2, 29}},
        {"022996", 0, {1996, 2, 29}},
        {"022900", 1, {}},
        {"04/30/93", 0, {1993, 4, 30}},
        {"04/31/93", 1, {}},
        {"12/31/93", 0, {1993, 12, 31}},
        {"12/32/93", 1, {}},
        {"12/00/93", 1, {}},
        {"13/01/93", 1, {}},
        {"00/10/93", 1, {}},
        {"2/29/1996", 1, {}},   // one-digit month: length 9 in the packed form
        {"1/2/1993", 1, {}},
        {"12/21/9", 1, {}},
        {"12/21/199", 1, {}},
        {"12/21/19930", 1, {}},
        {"12/21-93", 1, {}},
        {"12-21-93", 1, {}},
        {"1221939", 1, {}},
        {"12219", 1, {}},
        {"12/21/9x", 1, {}},
        {"12/21/-5", 1, {}},    // a sign is no digit of a year
        {"1221-5", 1, {}},
        {"1a/21/93", 1, {}},
        {"12/2a/93", 1, {}},
        {"-1/21/93", 1, {}},
        {"12/-1/93", 1, {}},
        {"01/01/0000", 1, {}},  // year 0 would read as no date
        {"01010000", 1, {}},
        {"01/01/0001", 0, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        // A date that no case expects, so a parse that reports success without filling in all
        // three fields is noticed.
        dt4_dat d{7777, 77, 77};
        EXPECT_EQ(c.result, dt4_parse(&d, c.text)) << '"' << c.text << '"';
        // After a refusal the contents of d are left unchecked, unlike the time parser, whose
        // tests demand an unchanged value.
        if (c.result == 0) {
            EXPECT_EQ(c.d.year, d.year) << '"' << c.text << '"';
            EXPECT_EQ(c.d.month, d.month) << '"' << c.text << '"';
            EXPECT_EQ(c.d.day, d.day) << '"' << c.text << '"';
        }
    }
}

// Every day of two centuries against the month lengths: each written date
// reads back as itself, and the day after the last of a month is refused.
TEST(dt4_parse, reads_back_every_date_of_two_centuries) {
    for (std::uint16_t year = 1900; year <= 2099; ++year) {
        for (std::uint8_t month = 1; month <= 12; ++month) {
            const std::int16_t last = dt4_mdays(month, year);
            // Runs to 31 in every month, so impossible dates are written too: for February 1900
            // last is 28, and 02/29/1900 to 02/31/1900 must be refused. dt4_fmt is relied on to
            // write such days as they are.
            for (std::uint8_t day = 1; day <= 31; ++day) {
                const dt4_dat d{year, month, day};
                char text[16];
                dt4_fmt(text, d, 1);
                dt4_dat back{};
                const std::int16_t r = dt4_parse(&back, text);
                if (day > last) {
                    ASSERT_EQ(1, r) << text;
                    continue;
                }
                ASSERT_EQ(0, r) << text;
                ASSERT_TRUE(back.year == year && back.month == month && back.day == day) << text;
                // The parser puts two-digit years in the 1900s, so 2005 written as 05 would come
                // back as 1905. The short packed form can therefore be read back for years before
                // 2000 only.
                if (year < 2000) {
                    dt4_fmtpack(text, d, 0);
                    // The parse above left this same date here, so without clearing it a parse
                    // that stored nothing would still pass.
                    back = {};
                    ASSERT_EQ(0, dt4_parse(&back, text)) << text;
                    ASSERT_TRUE(back.year == year && back.month == month && back.day == day)
                        << text;
                }
            }
        }
    }
}

// ---- the clock ----------------------------------------------------------

TEST(dt4_clock, today_and_now_from_the_platform_clock) {
    struct {
        plat_clock c;
        // The hour and minute of the clock as a minute of the day plus one: 9:05 is 9 * 60 + 5 + 1
        // = 546, and midnight is 1, never the 0 that means no time.
        dt4_time now;
    } const cases[] = {
        {{1993, 12, 21, 9, 5}, 546},
        {{2005, 1, 2, 0, 0}, 1},
        {{2024, 2, 29, 12, 0}, 721},
        {{1999, 12, 31, 23, 59}, 1440},
    };
    for (const auto& c : cases) {
        plat_test_reset();
        // The clock must be set before the two readers are called, as they take the date and time
        // from it.
        plat_test_set_clock(c.c);
        // Zero is not a valid result for the date or the time in these cases, so a reader that
        // stores nothing is caught.
        dt4_dat d{};
        dt4_time t = 0;
        dt4_today(&d);
        dt4_now(&t);
        EXPECT_EQ(c.c.year, d.year);
        EXPECT_EQ(c.c.month, d.month);
        EXPECT_EQ(c.c.day, d.day);
        EXPECT_EQ(c.now, t);
    }
    plat_test_reset();
}

}  // namespace
