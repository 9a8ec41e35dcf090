// Strings and memory, file names and line cursors.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plat_test.h"
#include "str.h"

namespace {

class Str : public ::testing::Test {
protected:
    void SetUp() override { plat_test_reset(); }
};

// A writable copy of a text, with room behind it for routines that grow it.
std::vector<char> buf(const std::string& s, std::size_t extra = 16) {
    std::vector<char> v(s.begin(), s.end());
    v.resize(s.size() + 1 + extra, '\0');
    return v;
}

// ---- strings and memory ------------------------------------------------------

TEST_F(Str, CopyConcatenateCompareMeasure) {
    char d[32] = "zzzzzzzzzz";
    EXPECT_EQ(str_cpy(d, "abc"), d);
    EXPECT_STREQ(d, "abc");
    EXPECT_EQ(d[4], 'z');  // exactly the text and its NUL
    EXPECT_EQ(str_cat(d, "de"), d);
    EXPECT_STREQ(d, "abcde");
    str_cat(d, "");
    EXPECT_STREQ(d, "abcde");
    str_cpy(d, "");
    EXPECT_EQ(str_len(d), 0);

    EXPECT_EQ(str_eq("abc", "abc"), 1);
    EXPECT_EQ(str_eq("abc", "ABC"), 0);
    EXPECT_EQ(str_eq("abc", "abcd"), 0);
    EXPECT_EQ(str_eq("abcd", "abc"), 0);
    EXPECT_EQ(str_eq("", ""), 1);
    EXPECT_EQ(str_len("hello"), 5);
    EXPECT_EQ(str_len("\xFF\x80"), 2);
}

TEST_F(Str, LengthIsSixteenBitsAndWraps) {
    const std::string s(65536 + 3, 'x');
    EXPECT_EQ(str_len(s.c_str()), 3);
}

TEST_F(Str, CaseChangesOnlyAsciiLetters) {
    auto s = buf("Hello, World! \xC1\xE1 [`{@] az AZ");
    EXPECT_EQ(str_upr(s.data()), s.data());
    EXPECT_STREQ(s.data(), "HELLO, WORLD! \xC1\xE1 [`{@] AZ AZ");
    str_lwr(s.data());
    EXPECT_STREQ(s.data(), "hello, world! \xC1\xE1 [`{@] az az");
}

TEST_F(Str, VisibleLength) {
    struct Case {
        const char* s;
        std::uint16_t escape;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {"a~bc~", '~', 3},  // a, ~b, c; the trailing escape shows nothing
        {"", '~', 0},
        {"~~", '~', 1},     // an escaped escape is one character
        {"~~~", '~', 1},
        {"abc", 0, 3},
        {"a\xC1" "b", 0xC1, 2},  // a high byte as the escape
        {"a\xC1" "b", 0x1C1, 3}, // no byte equals a value above 255
        {"~\x01x", '~', 2},
    };
    for (const Case& c : cases) EXPECT_EQ(str_vlen(c.s, c.escape), c.expected) << c.s;
}

TEST_F(Str, Trim) {
    struct Case {
        std::string in;
        const char* set;
        std::string out;
    };
    const Case cases[] = {
        {"  abc \r\n", nullptr, "  abc"},
        {"a.b.,,", ".,", "a.b"},
        {"   ", nullptr, ""},
        {"", nullptr, ""},
        {"abc\xC1 ", nullptr, "abc\xC1"},  // bytes above 0x7F are not blanks
        {std::string("\t\x01x\x1F\x7F", 5), nullptr, std::string("\t\x01x\x1F\x7F", 5)},
        {std::string("\t\x01x\x1F", 4), nullptr, "\t\x01x"},
        {"xx", "x", ""},
        {"ab  ", "", "ab  "},   // an empty set removes nothing
        {"ab \r", "\r", "ab "}, // only what is in the set
    };
    for (const Case& c : cases) {
        auto s = buf(c.in);
        EXPECT_EQ(str_trim(s.data(), c.set), s.data());
        EXPECT_EQ(std::string(s.data()), c.out) << c.in;
    }
}

TEST_F(Str, MemoryCopyClearSet) {
    unsigned char d[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    const unsigned char src[4] = {1, 0, 3, 4};
    EXPECT_EQ(str_memcpy(d, src, 4), d);
    EXPECT_EQ(std::vector<int>(d, d + 8), (std::vector<int>{1, 0, 3, 4, 9, 9, 9, 9}));
    // First byte first: copying onto a higher overlapping address repeats.
    unsigned char r[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    str_memcpy(r + 1, r, 5);
    EXPECT_EQ(std::string(r, r + 6), "aaaaaa");
    unsigned char l[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    str_memcpy(l, l + 1, 5);
    EXPECT_EQ(std::string(l, l + 6), "bcdeff");

    EXPECT_EQ(str_memset(d, 3, 0x1241), d);  // count before value; low byte only
    EXPECT_EQ(std::vector<int>(d, d + 8), (std::vector<int>{0x41, 0x41, 0x41, 4, 9, 9, 9, 9}));
    EXPECT_EQ(str_memclr(d + 1, 6), d + 1);
    EXPECT_EQ(std::vector<int>(d, d + 8), (std::vector<int>{0x41, 0, 0, 0, 0, 0, 0, 9}));
    str_memset(d, 0, 7);
    EXPECT_EQ(d[0], 0x41);
}

TEST_F(Str, MemoryCompare) {
    struct Case {
        const char* a;
        const char* b;
        std::uint16_t n;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"ab\0x", "ab\0y", 4, -1},  // the NUL does not stop the comparison
        {"ab\0y", "ab\0x", 4, 1},
        {"ab\0x", "ab\0y", 3, 0},
        {"\xFF", "\x01", 1, 1},     // unsigned bytes
        {"\x01", "\xFF", 1, -1},
        {"a", "b", 0, 0},
        {"abcd", "abcd", 4, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(str_memcmp(c.a, c.b, c.n), c.expected) << c.a << "/" << c.b;
}

TEST_F(Str, SearchTextCharacterMembership) {
    struct Case {
        const char* text;
        const char* sought;
        int offset;  // -1: not found
    };
    const Case cases[] = {
        {"abcabd", "abd", 3}, {"abc", "", -1},   {"abc", "abcd", -1}, {"aaab", "aab", 1},
        {"", "a", -1},        {"abc", "c", 2},   {"abc", "abc", 0},   {"ab\xC1z", "\xC1", 2},
    };
    for (const Case& c : cases) {
        const char* r = str_str(c.text, c.sought);
        if (c.offset < 0)
            EXPECT_EQ(r, nullptr) << c.text << "/" << c.sought;
        else
            EXPECT_EQ(r, c.text + c.offset) << c.text << "/" << c.sought;
    }
    char m[] = "xay";
    char* hit = str_str(m, "a");  // the writable overload
    ASSERT_NE(hit, nullptr);
    *hit = 'b';
    EXPECT_STREQ(m, "xby");

    const char* s = "ab\xC1" "c";
    EXPECT_EQ(str_chr(s, 'c'), s + 3);
    EXPECT_EQ(str_chr(s, 0xC1), s + 2);
    EXPECT_EQ(str_chr(s, 0), nullptr);  // the NUL is never found
    EXPECT_EQ(str_chr(s, 'z'), nullptr);
    EXPECT_EQ(str_chr(s, 0x163), nullptr);
    EXPECT_EQ(str_isin('b', s), 1);
    EXPECT_EQ(str_isin(0, s), 0);
    EXPECT_EQ(str_isin('q', s), 0);
    EXPECT_EQ(str_isin('q', ""), 0);
}

// ---- file names ------------------------------------------------------------------

TEST_F(Str, WildAndLooseNames) {
    struct Case {
        const char* s;
        std::int16_t wild;
        std::int16_t loose;
    };
    const Case cases[] = {
        {"A.C", 0, 0},  {"*.C", 1, 1},    {"A?.C", 1, 1}, {"MAKEFILE", 0, 1},
        {"", 0, 1},     {"A.", 0, 0},     {".", 0, 0},    {"DIR*", 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(str_haswild(c.s), c.wild) << c.s;
        EXPECT_EQ(str_fnloose(c.s), c.loose) << c.s;
    }
}

TEST_F(Str, NameMatchesPattern) {
    struct Case {
        const char* pattern;
        const char* name;
        std::int16_t expected;
    };
    const Case cases[] = {
        {"*.C", "TEST.C", 1},
        {"T?ST.*", "TEST.OBJ", 1},
        {"TEST", "TEST.C", 1},     // a pattern without a dot ignores the extension
        {"TEST.C", "TEST", 0},
        {"*.*", "README", 1},
        {"*.*", "A.B.C", 1},
        {"*.*", "", 1},
        {"*", "A.B", 1},
        {"", "ANY.THING", 1},
        {"", "", 1},
        {"*.C", "A.C", 1},
        {"*.C", "A.CPP", 0},
        {"*.C", "MAKEFILE", 0},
        {"*.C", "A.B.C", 0},
        {"ABC", "ABC", 1},
        {"ABC", "ABC.OBJ", 1},
        {"ABC", "ABCD", 0},
        {"AB", "A", 0},
        {"A*B.C", "AB.C", 0},      // nothing after a '*' in the same part matches
        {"A*B.C", "AXB.C", 0},
        {"A*", "ABCDEF", 1},
        {"?", "AB", 0},
        {"??", "A", 1},            // trailing '?' may match nothing
        {"A?C", "ABC", 1},
        {"A?C", "A.C", 0},
        {"*.?", "A.B", 1},
        {"*.?", "A.BC", 0},
        {"*.??", "A.B", 1},
        {"test.c", "TEST.C", 0},   // case matters
        {"X", "", 0},
        {"A.B", "A.B", 1},
        {"A.B.C", "A.B", 0},       // a second dot after the name's dot must match
        {".C", "X.C", 0},
        {".C", ".C", 1},
        {"*.", "A", 1},
        {"A.*", "A", 1},
        {"A.C", "A.", 0},
        {"A.", "A", 1},
        {"A.B.", "A.B", 0},        // only one dot may go unmatched, before the name's own
        {"*.*.*", "A.B", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(str_fnmatch(c.pattern, c.name), c.expected) << c.pattern << " vs " << c.name;
}

TEST_F(Str, FileNamePosition) {
    struct Case {
        const char* path;
        std::uint16_t expected;
    };
    const Case cases[] = {
        {"C:\\TESTS\\STRTST.C", 9}, {"STRTST.C", 0}, {"A:", 2},   {"", 0},
        {"dir/sub/file.c", 8},      {"/abs", 1},     {"dir/", 4}, {"a\\b/c:d", 6},
        {"x/y\\z", 4},              {"C:name", 2},   {"//", 2},
    };
    for (const Case& c : cases) EXPECT_EQ(str_fnpos(c.path), c.expected) << c.path;
}

// ---- line cursors ------------------------------------------------------------------

TEST_F(Str, CleanLine) {
    struct Case {
        std::string in;
        std::string out;
        std::int16_t result;
    };
    const Case cases[] = {
        {"name = 'a!b' ! note", "name = 'a!b'", 0},
        {"title=abc &", "title=abc ", 1},
        {"  ! only a comment", "", 0},
        {"text&\r\n", "text", 1},
        {"\xC1" "BC ! x", "ABC", 0},          // bit 7 is stripped
        {"\xA1 x", "", 0},                    // 0xA1 is an '!' once stripped
        {"say \"it's\" ! c", "say \"it's\"", 0},  // the other quote is literal inside
        {"open 'quote ! not comment", "open 'quote ! not comment", 0},
        {"   ", "", 0},
        {"", "", 0},
        {"&", "", 1},
        {"a & ! c", "a ", 1},
        {"a&b", "a&b", 0},
        {"a\tb\t\x01", "a\tb", 0},
        {"ab\x80" "cd", "ab", 0},             // 0x80 stripped is the end of the line
        {"x = '!' & ! more", "x = '!' ", 1},
    };
    for (const Case& c : cases) {
        auto s = buf(c.in);
        EXPECT_EQ(str_cleanline(s.data()), c.result) << c.in;
        EXPECT_EQ(std::string(s.data()), c.out) << c.in;
    }
}

TEST_F(Str, CleanLineLeavesBytesAfterTheCommentAlone) {
    auto s = buf("a\xC1!\xC1\xC2");
    EXPECT_EQ(str_cleanline(s.data()), 0);
    EXPECT_EQ(std::string(s.data()), "aA");
    EXPECT_EQ(static_cast<unsigned char>(s[3]), 0xC1);
    EXPECT_EQ(static_cast<unsigned char>(s[4]), 0xC2);
}

TEST_F(Str, SkipBlanks) {
    const char* line = "   x";
    const char* cur = line;
    EXPECT_EQ(str_skipbl(&cur), 0);
    EXPECT_EQ(cur, line + 3);
    const char* tab = "\tx";
    cur = tab;
    EXPECT_EQ(str_skipbl(&cur), 0);  // TAB is not a blank
    EXPECT_EQ(cur, tab);
    const char* blanks = "  ";
    cur = blanks;
    EXPECT_EQ(str_skipbl(&cur), str_eol);
    EXPECT_EQ(cur, blanks + 2);
}

struct CursorCase {
    std::string line;
    std::uint16_t size;
    std::string out;
    std::int16_t result;
    std::size_t cursor;  // where the cursor stands afterwards
};

void check_cursor(std::int16_t (*take)(const char**, char*, std::uint16_t),
                  const CursorCase& c) {
    const std::vector<char> line = buf(c.line, 0);
    std::vector<char> out(c.size + 8, '#');
    const char* cur = line.data();
    EXPECT_EQ(take(&cur, out.data(), c.size), c.result) << c.line;
    EXPECT_EQ(std::string(out.data()), c.out) << c.line;
    EXPECT_EQ(static_cast<std::size_t>(cur - line.data()), c.cursor) << c.line;
    EXPECT_EQ(out[c.size], '#') << "wrote past the size: " << c.line;
}

TEST_F(Str, Word) {
    const CursorCase cases[] = {
        {"  title=Main Menu", 80, "title=", 0, 8},
        {"abc", 3, "ab", 0, 3},        // cut to size, consumed whole
        {"   ", 80, "", str_eol, 3},
        {"", 80, "", str_eol, 0},
        {"a=b", 80, "a=", 0, 2},
        {"==x", 80, "=", 0, 1},
        {"ab\tcd", 80, "ab", 0, 2},   // a control byte ends the word
        {"\tab", 80, "", 0, 0},
        {"\xC1\xFF x", 80, "\xC1\xFF", 0, 2},
        {"hello world", 1, "", 0, 5},
        {"longword=x", 4, "lon", 0, 9},
        {"x", 80, "x", 0, 1},
    };
    for (const CursorCase& c : cases) check_cursor(str_word, c);
}

TEST_F(Str, Token) {
    const CursorCase cases[] = {
        {"'Main Menu' rest", 80, "'Main Menu'", 0, 11},
        {"\"open", 80, "\"open", str_eol, 5},   // not closed
        {"x=y", 80, "x=y", 0, 3},
        {"'it\"s' z", 80, "'it\"s'", 0, 6},
        {"  'a b'c d", 80, "'a b'", 0, 7},       // stops right after the closing quote
        {"'abc\tdef'", 80, "'abc", str_eol, 4},  // a control byte ends the line
        {"'abcdef' x", 4, "'ab", 0, 8},
        {"''", 80, "''", 0, 2},
        {"'", 80, "'", str_eol, 1},
        {"   ", 80, "", str_eol, 3},
        {"abc'def ghi", 80, "abc'def", 0, 7},
        {"word\x01rest", 80, "word", 0, 4},
        {"\"a b\" x", 1, "", 0, 5},
    };
    for (const CursorCase& c : cases) check_cursor(str_token, c);
}

// str_lword is str_word with the word lower-cased as str_lwr would leave
// it: for every word length around the eight-byte steps of its copy, every
// size it may be cut to, and the bytes next to the letters and their
// bit-7 twins.
TEST_F(Str, LowerCasedWordIsWordThenLwr) {
    const std::string bytes = "A@Z[a`z{M\xC1\xDA\x9B\xE1\xFF" "0_";
    for (std::size_t len = 1; len <= 40; ++len) {
        std::string word;
        for (std::size_t i = 0; i < len; ++i) word += bytes[(i * 7 + len) % bytes.size()];
        for (const std::string& line : {word + " rest", "  " + word + "=x", word}) {
            for (const std::uint16_t size : {1, 2, 4, 5, 8, 9, 16, 17, 33, 80}) {
                std::vector<char> want(size + 8, '#');
                std::vector<char> got(size + 8, '#');
                const char* a = line.c_str();
                const char* b = line.c_str();
                ASSERT_EQ(str_lword(&b, got.data(), size), str_word(&a, want.data(), size)) << line;
                str_lwr(want.data());
                EXPECT_EQ(std::string(got.data()), std::string(want.data())) << line << " size " << size;
                EXPECT_EQ(b, a) << line;
                EXPECT_EQ(got[size], '#') << "wrote past the size: " << line;
            }
        }
    }
    const char* blank = "   ";
    char out[4] = "##";
    EXPECT_EQ(str_lword(&blank, out, sizeof out), str_eol);
    EXPECT_STREQ(out, "");
}

// The byte search, for each stop set it is built for, against a plain walk
// over the set's description.
namespace {

bool stop_at(const str_stops& s, const std::string& t, std::size_t i) {
    const auto b = static_cast<std::uint8_t>(t[i]);
    if (s.high && b >= 0x80) return true;
    for (int k = 0; k < s.nbytes; ++k)
        if (b == s.bytes[k]) return true;
    for (int k = 0; k < s.npairs; ++k)
        if (i + 1 < t.size() && b == s.pairs[k][0] && static_cast<std::uint8_t>(t[i + 1]) == s.pairs[k][1])
            return true;
    return false;
}

bool end_at(const str_stops& s, const std::string& t, std::size_t i) {
    for (int k = 0; k < s.nends; ++k)
        if (static_cast<std::uint8_t>(t[i]) == s.ends[k]) return true;
    return false;
}

// The stops, and each first line end after one (open: a stop comes first).
std::vector<std::size_t> plain_walk(const str_stops& s, const std::string& t, bool open = false) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (stop_at(s, t, i)) {
            open = true;
        } else if (open && end_at(s, t, i)) {
            open = false;
        } else {
            continue;
        }
        at.push_back(i);
    }
    return at;
}

// Every stop at every place of every length around the thirty-two-byte
// steps, in a run of a byte that stops nothing (a line end alone is none);
// then random texts of the stop bytes, the line ends and their neighbours
// (the bytes one away, and with bit 7 flipped), found a batch at a time,
// also as a search that goes on after a stop; and a pair whose second byte
// lies just past the end.
template <const str_stops& S>
void check_search(const char* name) {
    SCOPED_TRACE(name);
    const auto find = [](const std::string& t) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(t.data());
        return static_cast<std::size_t>(str_find<S>(p, p + t.size()) - p);
    };
    const auto findall = [](const std::string& t, std::size_t batch, bool open) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(t.data());
        std::vector<std::size_t> got, at(batch);
        for (std::size_t from = 0;;) {
            const std::size_t k = str_findall<S>(p + from, p + t.size(), at.data(), batch, open);
            for (std::size_t i = 0; i < k; ++i) got.push_back(from + at[i]);
            if (k < batch) break;
            from += at[k - 1] + 1;
            open = !end_at(S, t, from - 1);
        }
        return got;
    };
    std::vector<std::string> stops;
    std::string near;
    const auto add_near = [&](std::uint8_t b) {
        for (const int d : {-1, 0, 1, 0x80}) near += static_cast<char>(d == 0x80 ? b ^ 0x80 : b + d);
    };
    for (int k = 0; k < S.nbytes; ++k) {
        stops.emplace_back(1, static_cast<char>(S.bytes[k]));
        add_near(S.bytes[k]);
    }
    for (int k = 0; k < S.npairs; ++k) {
        stops.push_back({static_cast<char>(S.pairs[k][0]), static_cast<char>(S.pairs[k][1])});
        add_near(S.pairs[k][0]);
        add_near(S.pairs[k][1]);
    }
    if (S.high) {
        stops.emplace_back("\x80");
        stops.emplace_back("\xFF");
    }
    for (int k = 0; k < S.nends; ++k) add_near(S.ends[k]);
    char quiet = 'x';
    while (stop_at(S, std::string(2, quiet), 0)) ++quiet;
    for (std::size_t len = 0; len <= 40; ++len) {
        EXPECT_EQ(find(std::string(len, quiet)), len);
        for (std::size_t k = 0; k < len; ++k)
            for (const std::string& st : stops) {
                std::string t(len, quiet);
                t.replace(k, std::min(st.size(), len - k), st.substr(0, len - k));
                // A pair cut by the end of the range is no stop.
                EXPECT_EQ(find(t), k + st.size() <= len ? k : len) << "length " << len << " stop at " << k;
            }
    }
    std::mt19937 rng(42);
    for (int c = 0; c < 2000; ++c) {
        std::string t(rng() % 150, quiet);
        for (char& b : t)
            if (rng() % 3 != 0) b = near[rng() % near.size()];
        const std::vector<std::size_t> want = plain_walk(S, t);
        EXPECT_EQ(find(t), want.empty() ? t.size() : want[0]);
        for (const std::size_t batch : {std::size_t{1}, std::size_t{5}, std::size_t{64}}) {
            EXPECT_EQ(findall(t, batch, false), want) << "batches of " << batch;
            if (S.nends > 0) {
                EXPECT_EQ(findall(t, batch, true), plain_walk(S, t, true)) << "after a stop";
            }
        }
        if (::testing::Test::HasFailure()) return;
    }
    const std::uint8_t none = 0;
    EXPECT_EQ(str_findall<S>(&none, &none + 1, nullptr, 0), 0u);
    if (S.npairs > 0) {
        // Only [p, end) is read: a pair's second byte just past the end is not.
        std::string t = std::string(20, quiet) + stops[S.nbytes];
        const auto* p = reinterpret_cast<const std::uint8_t*>(t.data());
        EXPECT_EQ(str_find<S>(p, p + t.size() - 1), p + t.size() - 1);
    }
}

}  // namespace

TEST_F(Str, FindStopsAtTheStopsOfEachSet) {
    check_search<str_linestops>("line reader");
    check_search<str_lineends>("line ends");
    check_search<str_cleanstops>("line cleaner");
    check_search<str_textstops>("help text");
    check_search<str_diagstops>("diagsift");
}

TEST_F(Str, CursorWalksALineToItsEnd) {
    const char* line = "cmd name='x y' &z";
    const char* cur = line;
    char out[16];
    std::vector<std::string> got;
    while (str_token(&cur, out, sizeof out) == 0) got.emplace_back(out);
    EXPECT_EQ(got, (std::vector<std::string>{"cmd", "name='x", "y'", "&z"}));
    EXPECT_EQ(*cur, '\0');
    cur = line;
    got.clear();
    while (str_word(&cur, out, sizeof out) == 0) got.emplace_back(out);
    EXPECT_EQ(got, (std::vector<std::string>{"cmd", "name=", "'x", "y'", "&z"}));
    EXPECT_EQ(str_word(&cur, out, sizeof out), str_eol);
    EXPECT_EQ(*cur, '\0');
}

}  // namespace

namespace {

// Outside the contract (a size counts the NUL, so it is at least 1), but a
// size of 0 must not write a byte, not even the NUL, and still consumes.
TEST_F(Str, SizeZeroStoresNothing) {
    char out[2] = {'#', '#'};
    const char* line = "word rest";
    const char* cur = line;
    EXPECT_EQ(str_word(&cur, out, 0), 0);
    EXPECT_EQ(cur, line + 4);
    EXPECT_EQ(str_token(&cur, out, 0), 0);
    EXPECT_EQ(cur, line + 9);
    EXPECT_EQ(str_token(&cur, out, 0), str_eol);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(out[1], '#');
}

}  // namespace
