// Number formatting and parsing.
#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>

#include "num.h"
#include "plat_test.h"

namespace {

// Checks num_fmt and num_parse in two ways: tables of worked cases, and a sweep against a second
// implementation built on std::to_chars. In the sweep, reference() yields sign and digits,
// expected_field() fits them into a field, and fmt() runs num_fmt, so two Formatted values can be
// compared. The same digits then go through num_parse and must give back the starting value. The
// fixture resets the platform's test state before each test.
class Num : public ::testing::Test {
protected:
    void SetUp() override { plat_test_reset(); }
};

// The formatter's output of width w: out[0 .. result) plus its NUL.
struct Formatted {
    std::string text;
    // num_fmt's return value: 1 when a digit or the sign was dropped, or the radix was refused;
    // otherwise 0.
    std::int16_t overflow;
};

Formatted fmt(std::int32_t v, std::int16_t width, std::int16_t radix, std::int16_t justify) {
    // num_fmt is not told the buffer's size. 64 bytes cover the widest field used here, 40, plus
    // the NUL; a wider case needs a larger array.
    char out[64];
    // A byte the formatter skips shows up as '#' in the text. The fill holds no NUL, so the string
    // built below relies on the one requested by the last argument, 1.
    std::fill(std::begin(out), std::end(out), '#');
    const std::int16_t r = num_fmt(v, out, width, radix, justify, 1);
    return {std::string(out), r};
}

// Plain reference: the digits of the magnitude (decimal is signed, every
// other radix shows the 32-bit pattern unsigned), upper-case letters.
struct Reference {
    // Can be true for radix 10 only; in other radixes the top bit is part of the digits.
    bool negative;
    std::string digits;
};

Reference reference(std::int32_t v, int radix) {
    // The longest result is 32 binary digits.
    char tmp[40];
    std::to_chars_result r{};
    bool negative = false;
    if (radix == 10) {
        // Widened before negating, because the magnitude of INT32_MIN, 2147483648, does not fit in
        // 32 bits.
        const std::int64_t w = v;
        negative = w < 0;
        r = std::to_chars(tmp, tmp + sizeof tmp, negative ? -w : w, 10);
    } else {
        // The cast keeps the bit pattern: -1 becomes 4294967295, which is "FFFFFFFF" in radix 16.
        r = std::to_chars(tmp, tmp + sizeof tmp, static_cast<std::uint32_t>(v), radix);
    }
    // std::to_chars writes no NUL, so the end comes from r.ptr. Its letters are lower case, hence
    // the conversion that follows.
    std::string d(tmp, r.ptr);
    for (char& c : d) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {negative, d};
}

// What a field of the given width must hold: the least significant digits
// survive, the sign only when there is room after all of them.
Formatted expected_field(const Reference& ref, int width, char justify) {
    const int w = width < 0 ? 0 : width;
    const int len = static_cast<int>(ref.digits.size());
    // Skips the leading digits that do not fit: 12345 in width 3 starts at index 2 and keeps
    // "345".
    std::string kept = ref.digits.substr(static_cast<std::size_t>(len > w ? len - w : 0));
    bool overflow = len > w;
    if (ref.negative) {
        // The sign needs a free cell after the digits. With -42, width 3 gives "-42", while width
        // 2 is filled by "42" and reports overflow.
        if (static_cast<int>(kept.size()) < w)
            kept.insert(kept.begin(), '-');
        else
            overflow = true;
    }
    // kept is never longer than w here, since it was cut to w and the sign went in only below w,
    // so the unsigned subtraction cannot wrap.
    const std::size_t pad = static_cast<std::size_t>(w) - kept.size();
    if (justify == 'r') kept.insert(0, pad, ' ');
    if (justify == 'l') kept.append(pad, ' ');
    return {kept, static_cast<std::int16_t>(overflow ? 1 : 0)};
}

TEST_F(Num, FormatExamples) {
    struct Case {
        std::int32_t value;
        std::int16_t width;
        std::int16_t radix;
        std::int16_t justify;
        std::string out;
        std::int16_t overflow;
    };
    const Case cases[] = {
        {42, 5, 10, 'r', "   42", 0},
        {42, 5, 10, 'l', "42   ", 0},
        {42, 5, 10, 0, "42", 0},
        {-42, 2, 10, 0, "42", 1},   // the sign is dropped first
        {-42, 3, 10, 'r', "-42", 0},
        {-42, 5, 10, 'r', "  -42", 0},
        {-42, 5, 10, 'l', "-42  ", 0},
        {255, 8, 2, 0, "11111111", 0},
        {12345, 3, 10, 0, "345", 1}, // least significant digits survive
        {0, 5, 10, 0, "0", 0},
        {0, 0, 10, 'r', "", 1},
        {-1, 10, 16, 0, "FFFFFFFF", 0},
        {-1, 40, 2, 0, std::string(32, '1'), 0},
        {INT32_MIN, 40, 10, 0, "-2147483648", 0},
        {INT32_MIN, 40, 16, 0, "80000000", 0},
        {INT32_MAX, 40, 10, 0, "2147483647", 0},
        {INT32_MAX, 40, 36, 0, "ZIK0ZJ", 0},
        {35, 4, 36, 'x', "Z", 0},    // any other justify adds nothing
        {7, -3, 10, 'r', "", 1},     // a negative width holds nothing
    };
    for (const Case& c : cases) {
        const Formatted f = fmt(c.value, c.width, c.radix, c.justify);
        EXPECT_EQ(f.text, c.out) << c.value << " radix " << c.radix << " width " << c.width;
        EXPECT_EQ(f.overflow, c.overflow) << c.value << " radix " << c.radix << " width " << c.width;
    }
}

TEST_F(Num, FormatWithoutTerminatorWritesOnlyTheField) {
    // No NUL among the marks, so the checks compare all eight bytes by explicit length.
    char out[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
    EXPECT_EQ(num_fmt(42, out, 4, 10, 'r', 0), 0);
    EXPECT_EQ(std::string(out, 8), "  42####");
    // Without justification just two bytes are written. The "42" after "-7" is left over from the
    // call above, which shows that the rest of the field is not blanked.
    EXPECT_EQ(num_fmt(-7, out, 4, 10, 0, 0), 0);
    EXPECT_EQ(std::string(out, 8), "-742####");
}

// Every 16-bit value, read both as a signed and as an unsigned number, in
// each radix: the formatted text against the reference at full width and in
// narrow fields of each justification, and the parser back from the text.
TEST_F(Num, EverySixteenBitValueAgainstReference) {
    const std::int16_t radixes[] = {2, 8, 10, 16, 36};
    // Width 40 holds any value with its sign; 3 and 1 force digits or the sign out; 0 leaves an
    // empty field.
    const std::int16_t widths[] = {40, 3, 1, 0};
    const std::int16_t justifies[] = {0, 'r', 'l'};
    for (std::int32_t u = 0; u <= 0xFFFF; ++u) {
        // The same 16 bits read twice: 0xFFFF is 65535 and then -1. Below 0x8000 both readings are
        // equal.
        const std::int32_t values[] = {u, static_cast<std::int16_t>(static_cast<std::uint16_t>(u))};
        for (std::int32_t v : values) {
            for (std::int16_t radix : radixes) {
                const Reference ref = reference(v, radix);
                for (std::int16_t width : widths) {
                    for (std::int16_t justify : justifies) {
                        if (width == 40 && justify != 0) continue;  // 40 blanks say nothing more
                        const Formatted want = expected_field(ref, width, static_cast<char>(justify));
                        const Formatted got = fmt(v, width, radix, justify);
                        if (got.text != want.text || got.overflow != want.overflow) {
                            ADD_FAILURE() << "num_fmt(" << v << ", width " << width << ", radix "
                                          << radix << ", justify " << justify << ") gave \""
                                          << got.text << "\"/" << got.overflow << ", expected \""
                                          << want.text << "\"/" << want.overflow;
                            // Stops at the first mismatch, as one wrong rule could otherwise
                            // report a failure for a large part of the sweep.
                            return;
                        }
                    }
                }
                const std::string text = (ref.negative ? "-" : "") + ref.digits;
                std::string lower = text;
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                for (const std::string& t : {text, lower}) {
                    // A start value that differs from nearly every v, so a parser that stores
                    // nothing is noticed.
                    std::int32_t back = 12345;
                    const std::uint16_t used = num_parse(t.c_str(), static_cast<std::uint16_t>(t.size()),
                                                         &back, radix);
                    if (used != t.size() || back != v) {
                        ADD_FAILURE() << "num_parse(\"" << t << "\", radix " << radix << ") gave "
                                      << back << " count " << used << ", expected " << v;
                        return;
                    }
                }
            }
        }
    }
}

TEST_F(Num, ParseExamples) {
    struct Case {
        std::string text;
        std::uint16_t n;
        std::int16_t radix;
        // Bytes consumed, a leading minus included; 0 means that no number was found.
        std::uint16_t count;
        std::int32_t value;
    };
    // Too large decimals wrap modulo 2^32 while every digit is still counted: 99999999999 leaves
    // 1215752191, and 4294967296 leaves 0.
    const Case cases[] = {
        {"-12", 3, 10, 3, -12},
        {"-12", 2, 10, 2, -1},          // only the first n bytes
        {"-", 1, 10, 1, 0},
        {"-x", 2, 10, 1, 0},
        {"+5", 2, 10, 0, 0},
        {"7z", 2, 36, 2, 7 * 36 + 35},
        {"7Z", 2, 36, 2, 7 * 36 + 35},
        {"12x", 3, 10, 2, 12},
        {"ff", 2, 16, 2, 255},
        {"ff", 2, 10, 0, 0},
        {"-ff", 3, 16, 0, 0},           // only decimal has a sign
        {"18", 2, 8, 1, 1},
        {"1G", 2, 16, 1, 1},
        {"102", 3, 2, 2, 2},
        {"99999999999", 11, 10, 11, static_cast<std::int32_t>(99999999999LL % 4294967296LL)},
        {"4294967296", 10, 10, 10, 0},
        {"2147483648", 10, 10, 10, INT32_MIN},
        {"-2147483648", 11, 10, 11, INT32_MIN},
        {"12", 0, 10, 0, 0},
        {"12", 9, 10, 2, 12},           // the NUL ends the number
        {" 1", 2, 10, 0, 0},
    };
    for (const Case& c : cases) {
        // Neither 777 nor a leftover may survive: the value is set to 0 even when the count is 0.
        std::int32_t v = 777;
        EXPECT_EQ(num_parse(c.text.c_str(), c.n, &v, c.radix), c.count) << c.text << " n " << c.n;
        EXPECT_EQ(v, c.value) << c.text << " n " << c.n;
    }
}

TEST_F(Num, RadixOutsideTheRangeIsRefused) {
    char out[8] = "#######";
    // A refused radix returns 1, just like overflow, and leaves an empty string when a terminator
    // was asked for.
    EXPECT_EQ(num_fmt(5, out, 4, 1, 'r', 1), 1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(num_fmt(5, out, 4, 37, 0, 1), 1);
    EXPECT_EQ(num_fmt(5, out, 4, 0, 0, 1), 1);
    std::int32_t v = 9;
    EXPECT_EQ(num_parse("11", 2, &v, 1), 0);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(num_parse("11", 2, &v, 37), 0);
    // 'Z' is the last digit and a NUL follows it, which matches 36 being the highest radix
    // accepted.
    EXPECT_EQ(num_digits[35], 'Z');
    EXPECT_EQ(num_digits[36], '\0');
}

}  // namespace
