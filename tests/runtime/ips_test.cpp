// Line scanner: the format engine on a table of lines and formats, and the
// typed front ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ips.h"
#include "plat_test.h"

namespace {

constexpr std::int16_t short_unset = 31111;
constexpr std::int32_t long_unset = 2111111111;
constexpr char text_unset = '#';

// The destinations of one case, written as words: "t" a text buffer of 256
// bytes, "c" a character, "n" a 16-bit number, "N" a 32-bit number, "=K" a
// capacity argument K. Every destination starts out holding a mark, so that
// one the scan never touched shows as "-".
struct Dests {
    std::vector<std::string> words;
    std::vector<std::vector<char>> texts;
    std::vector<char> chars;
    std::vector<std::int16_t> shorts;
    std::vector<std::int32_t> longs;
    std::vector<ips_arg> args;

    explicit Dests(const std::string& spec) {
        std::size_t i = 0;
        while (i < spec.size()) {
            while (i < spec.size() && spec[i] == ' ') ++i;
            std::size_t j = i;
            while (j < spec.size() && spec[j] != ' ') ++j;
            if (j > i) words.push_back(spec.substr(i, j - i));
            i = j;
        }
        // Reserved first so that the pointers handed out stay valid.
        texts.reserve(words.size());
        chars.reserve(words.size());
        shorts.reserve(words.size());
        longs.reserve(words.size());
        for (const std::string& w : words) {
            if (w == "t") {
                texts.emplace_back(256, text_unset);
                args.emplace_back(texts.back().data());
            } else if (w == "c") {
                chars.push_back(text_unset);
                args.emplace_back(&chars.back());
            } else if (w == "n") {
                shorts.push_back(short_unset);
                args.emplace_back(&shorts.back());
            } else if (w == "N") {
                longs.push_back(long_unset);
                args.emplace_back(&longs.back());
            } else {
                args.emplace_back(std::stoi(w.substr(1)));
            }
        }
    }

    // The values, in argument order, joined with '|'.
    std::string shown() const {
        std::vector<std::string> v;
        std::size_t t = 0, c = 0, n = 0, l = 0;
        for (const std::string& w : words) {
            if (w == "t") {
                const std::vector<char>& b = texts[t++];
                v.push_back(b[0] == text_unset ? "-"
                                               : std::string(b.data(), strnlen(b.data(), b.size())));
            } else if (w == "c") {
                const char ch = chars[c++];
                v.push_back(ch == text_unset ? "-" : ch == '\0' ? "\\0" : std::string(1, ch));
            } else if (w == "n") {
                const std::int16_t x = shorts[n++];
                v.push_back(x == short_unset ? "-" : std::to_string(x));
            } else if (w == "N") {
                const std::int32_t x = longs[l++];
                v.push_back(x == long_unset ? "-" : std::to_string(x));
            }
        }
        std::string s;
        for (std::size_t i = 0; i < v.size(); ++i) s += (i == 0 ? "" : "|") + v[i];
        return s;
    }
};

struct Case {
    const char* line;
    const char* format;
    const char* dests;
    std::int16_t status;
    const char* values;  // as Dests::shown gives them
    const char* rest;    // the line from where the cursor stands afterwards
};

const Case cases[] = {
    // Words, quoted words and the table's sizes.
    {"  alpha 'beta gamma'  ", "w> w>", "t =32 t =80", 0, "alpha|beta gamma", "  "},
    {"  alpha 'beta gamma'  ", "w w w", "t t t", str_eol, "alpha|beta gamma|", ""},
    {"\"it's\" x", "w", "t", 0, "it's", " x"},
    {"'abc", "w", "t", str_eol, "abc", ""},
    {"\"ab\tc\"", "w", "t", str_eol, "ab", "\tc\""},
    {"ab\tcd", "w", "t", 0, "ab", "\tcd"},
    {"\tab", "w", "t", 0, "", "\tab"},  // a control byte ends an empty word
    {"''", "w", "t", 0, "", ""},
    {"a\x7F\xC4z b", "w", "t", 0, "a\x7F\xC4z", " b"},
    // Command words and tokens.
    {"title=Main", "k k", "t t", 0, "title=|Main", ""},
    {"  'a b' c", "* *", "t t", 0, "'a b'|c", ""},
    {"'a b", "*", "t", str_eol, "'a b", ""},
    // Numbers in the four radixes, with and without the width modifiers.
    {"-42 rest", "d", "n", 0, "-42", " rest"},
    {"100000", "dl", "N", 0, "100000", ""},
    {"100000", "d", "n", ips_badnum, "0", ""},
    {"100000", "ds", "n", ips_badnum, "0", ""},
    {"32767 -32768", "d d", "n n", 0, "32767|-32768", ""},
    {"32768", "d", "n", ips_badnum, "0", ""},
    {"-32769", "d", "n", ips_badnum, "0", ""},
    {"1F", "h", "n", 0, "31", ""},
    {"1f", "h", "n", 0, "31", ""},
    {"ffff", "hl", "N", 0, "65535", ""},
    {"102", "b", "n", 0, "2", "2"},
    {"9", "o", "n", ips_badnum, "0", "9"},
    {"17 8", "o o", "n n", ips_badnum, "15|0", "8"},
    {"   ", "d", "n", str_eol, "0", ""},
    {"x1", "d", "n", ips_badnum, "0", "x1"},
    {"-", "d", "n", ips_badnum, "0", "-"},  // a sign without digits
    {"-5", "h", "n", ips_badnum, "0", "-5"},  // a sign only in radix 10
    {"-5", "dl", "N", 0, "-5", ""},
    // "s" after a number letter is its width; standing alone it skips blanks.
    {"1 x", "ds c", "n c", 0, "1| ", "x"},
    {"1 x", "d s c", "n c", 0, "1|x", ""},
    {"   ", "s", "", str_eol, "", ""},
    {"", "c", "c", str_eol, "\\0", ""},
    {" x", "c", "c", 0, " ", "x"},
    // Comma-separated values.
    {"a, b,'c,d'", ",,,,", "t t t t", 0, "a| b|c,d|", ""},
    {"'a'x,b", ",,,", "t t t", 0, "a||b", ""},
    {"a\tb", ",", "t", 0, "a", "\tb"},
    {"'a\tb", ",", "t", str_eol, "a", "\tb"},
    {"\"x\"", ", ,", "t t", 0, "x|", ""},
    // Text cut to the capacity, the whole field consumed.
    {"abcdef ghi", "w>w", "t =4 t", 0, "abc|ghi", ""},
    {"'abcdef' x", "w>", "t =3", 0, "ab", " x"},
    {"abcdef= x", "k>", "t =3", 0, "ab", " x"},
    {"'abcdef' x", "*>", "t =4", 0, "'ab", " x"},
    {"abcdef,gh", ",>,", "t =3 t", 0, "ab|gh", ""},
    {"abc d", "w>w", "t =1 t", 0, "|d", ""},
    {"abc d", "w>w", "t =0 t", 0, "-|d", ""},  // no room even for the NUL
    // Unknown letters stop the scan after the fields before them.
    {"abc", "x", "", ips_badfmt, "", "abc"},
    {"abc def", "w x w", "t t", ips_badfmt, "abc|-", " def"},
    {"abc", "W", "t", ips_badfmt, "-", "abc"},
    // A failing field leaves the later destinations alone.
    {"abc", "w w d", "t t n", str_eol, "abc||-", ""},
    {"x 12", "d w", "n t", ips_badnum, "0|-", "x 12"},
    // An empty format, or one of blanks, touches nothing.
    {"abc", "", "", 0, "", "abc"},
    {"abc", "   ", "", 0, "", "abc"},
    // Arguments that do not fit the letters are refused like a bad letter.
    {"12", "d", "t", ips_badfmt, "-", "12"},
    {"12", "dl", "n", ips_badfmt, "-", "12"},
    {"12", "d", "", ips_badfmt, "", "12"},
    {"ab", "w>", "t", ips_badfmt, "-", "ab"},
    {"ab", "w", "=3", ips_badfmt, "", "ab"},
};

class Ips : public ::testing::Test {
protected:
    void SetUp() override { plat_test_reset(); }
};

TEST_F(Ips, FormatTable) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\" format \"" + c.format + "\"");
        Dests d(c.dests);
        const char* cursor = c.line;
        EXPECT_EQ(ips_vscan(&cursor, c.format, d.args.data(), d.args.size()), c.status);
        EXPECT_EQ(d.shown(), c.values);
        EXPECT_STREQ(cursor, c.rest);
    }
}

TEST_F(Ips, ScanMovesTheCallersCursorAndScanlDoesNot) {
    const char line[] = "  alpha 'beta gamma'  ";
    char a[32];
    char b[80];
    const char* keep = line;
    EXPECT_EQ(ips_scanl(keep, "w> w>", a, 32, b, 80), 0);
    EXPECT_STREQ(a, "alpha");
    EXPECT_STREQ(b, "beta gamma");
    EXPECT_EQ(keep, line);

    const char* cursor = line;
    EXPECT_EQ(ips_scan(&cursor, "w>", a, sizeof a), 0);
    EXPECT_STREQ(cursor, " 'beta gamma'  ");

    std::int16_t n = 0;
    std::int32_t l = 0;
    char ch = 0;
    const char* nums = "-42 100000 x";
    EXPECT_EQ(ips_scan(&nums, "d dl s c", &n, &l, &ch), 0);
    EXPECT_EQ(n, -42);
    EXPECT_EQ(l, 100000);
    EXPECT_EQ(ch, 'x');
    EXPECT_STREQ(nums, "");
}

// Destinations are checked by the compiler: a type no letter takes is refused.
template <class T>
concept scannable = requires(const char** c, T dest) { ips_scan(c, "d", dest); };
static_assert(scannable<std::int16_t*>);
static_assert(scannable<std::int32_t*>);
static_assert(scannable<char*>);
static_assert(!scannable<double*>);
static_assert(!scannable<const char*>);
static_assert(!scannable<bool>);

TEST_F(Ips, TakersOneAtATime) {
    char out[8];
    const char* p = "  'long quoted word' next";
    EXPECT_EQ(ips_word(&p, out, sizeof out), 0);
    EXPECT_STREQ(out, "long qu");
    EXPECT_STREQ(p, " next");

    p = "   ";
    std::strcpy(out, "zz");
    EXPECT_EQ(ips_word(&p, out, sizeof out), str_eol);
    EXPECT_STREQ(out, "");

    p = "";
    EXPECT_EQ(ips_comma(&p, out, sizeof out), 0);
    EXPECT_STREQ(out, "");

    std::int16_t s = 5;
    p = "70000";
    EXPECT_EQ(ips_short(&p, &s, 10), ips_badnum);
    EXPECT_EQ(s, 0);
    EXPECT_STREQ(p, "");  // the digits are consumed all the same

    std::int32_t l = 5;
    p = "  zz";
    EXPECT_EQ(ips_long(&p, &l, 36), 0);
    EXPECT_EQ(l, 35 * 36 + 35);
    p = "12";
    EXPECT_EQ(ips_long(&p, &l, 1), ips_badnum);  // no such radix: no digit
    EXPECT_EQ(l, 0);
}

}  // namespace
