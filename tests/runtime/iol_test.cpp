// Buffered read streams: the line readers, closing and the list of open
// streams. Every test works in a fresh temporary directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "iol.h"
#include "plat.h"
#include "plat_test.h"
#include "runtime_hooks.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

class Iol : public ::testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        for (iol_file* f : {&s, &r, &w, &three[0], &three[1], &three[2]}) iol_clear(f);
    }

    void TearDown() override {
        // Streams a failed test left open.
        for (iol_file* f : {&s, &r, &w, &three[0], &three[1], &three[2]}) iol_close(f);
        EXPECT_EQ(lst_count(iol_openlist()), 0);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string make(const std::string& name, const std::string& bytes) const {
        test_support::write_file(dir_ / name, bytes);
        return path(name);
    }

    std::string slurp(const std::string& name) const { return test_support::read_file(dir_ / name); }

    test_support::scratch_dir scratch_{"runtime_iol"};
    fs::path dir_ = scratch_.path();
    // Stream records outlive the test body, so that TearDown can close
    // what a failed assertion left open.
    iol_file s{}, r{}, w{};
    iol_file three[3]{};
};

// The lines a reader must deliver, by the line rules: a line ends after LF
// or byte 138, the input ends at its end or before a Ctrl-Z.
std::vector<std::string> reference_lines(const std::string& data) {
    std::vector<std::string> lines;
    std::string cur;
    for (const char ch : data) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 26) break;
        cur.push_back(ch);
        if (b == 10 || b == 138) {
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// Bytes of many lines of assorted lengths (0 to 700) and ends, so that lines
// start and end everywhere in the 512-byte buffer.
std::string assorted_lines(std::size_t total) {
    std::mt19937 gen(1234);
    std::string s;
    while (s.size() < total) {
        const std::size_t len = gen() % 701;
        for (std::size_t i = 0; i < len; ++i) {
            unsigned char b = static_cast<unsigned char>(0x20 + gen() % 0xE0);
            if (b == 138) b = 'x';
            s.push_back(static_cast<char>(b));
        }
        switch (gen() % 4) {
        case 0: s += "\r\n"; break;
        case 1: s += "\n"; break;
        case 2: s += "\x8A"; break;
        default: s += "\t\n"; break;
        }
    }
    return s;
}

// Lines of filler ("fff...f" LF) that take exactly n bytes, so that what
// follows starts at offset n.
std::string filler(std::size_t n) {
    std::string s;
    while (s.size() < n) {
        const std::size_t len = std::min<std::size_t>(100, n - s.size());
        s += std::string(len - 1, 'f');
        s += '\n';
    }
    return s;
}

constexpr std::size_t block = iol_blocksize;

struct ReadCase {
    const char* name;
    std::string data;
};

std::vector<ReadCase> read_cases() {
    return {
        {"crlf_then_unterminated", "ab\r\ncd"},
        {"empty", ""},
        {"line_ends_on_buffer_boundary", std::string(511, 'a') + "\n" + "next\n"},
        {"exactly_512_in_lines", [] {
             std::string s;
             for (int i = 0; i < 8; ++i) s += std::string(63, static_cast<char>('a' + i)) + "\n";
             return s;
         }()},
        {"exactly_512_one_line", std::string(512, 'z')},
        {"line_of_513", std::string(512, 'z') + "\n"},
        {"long_line_then_tail", std::string(300, 'q') + "\n" + "tail"},
        {"ctrl_z_mid_line", std::string("ab\ncd\x1A" "ef\ngh\n")},
        {"ctrl_z_on_buffer_boundary", std::string(511, 'a') + "\n" + "\x1A" + "more\n"},
        {"ctrl_z_first", std::string("\x1A" "abc\n")},
        {"byte_138_ends_a_line", std::string("ab\x8A" "cd")},
        {"line_over_three_buffers", std::string(1500, 'w') + "\n" + "x"},
        {"empty_lines", "\n\n\r\n"},
        {"assorted", assorted_lines(20000)},
        // Where a platform block ends: inside a line, between CR and LF, on
        // a Ctrl-Z, right after a line end; a line over several blocks.
        {"block_ends_inside_a_line", filler(block - 7) + "crossing the block\n" + "after\n"},
        {"block_ends_inside_cr_lf", filler(block - 5) + "abc\r\n" + "next\r\n"},
        {"block_ends_on_line_end", filler(block) + "second block\n"},
        {"ctrl_z_last_in_block", filler(block - 4) + "ab\x1A" + "cd\n"},
        {"ctrl_z_first_in_block", filler(block) + "\x1A" + "hidden\n"},
        {"byte_138_first_in_block", filler(block - 3) + "ab" + "\x8A" + "cd\n"},
        {"line_over_three_blocks", "start\n" + std::string(3 * block + 100, 'w') + "\r\n" + "x"},
        {"assorted_over_blocks", assorted_lines(3 * block + 999)},
        // The reader looks for line ends sixteen or eight bytes at a time:
        // each stop byte at every place of such a step, after the bytes
        // that come nearest to one (a bit away from LF, byte 138 or Ctrl-Z).
        {"stop_bytes_at_every_place_of_a_word", [] {
             const std::string near = "\x0B\x8B\x1B\x09\x89\x19\x0E\x8E\x1E\x80\xFF\x7F";
             std::string s;
             for (const char stop : {'\n', '\x8A'})
                 for (std::size_t len = 0; len < 36; ++len)
                     for (std::size_t k = 0; k <= len; ++k) s += (k < len ? near[(len + k) % near.size()] : stop);
             return s + near + near + "\x1A" + "hidden\n";
         }()},
    };
}

TEST_F(Iol, ShortFileAndCutLine) {
    const std::string f = make("in.txt", "ab\r\ncd");
    iol_clear(&s);
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    char out[64];
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 4);
    EXPECT_STREQ(out, "ab\r\n");
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 2);
    EXPECT_STREQ(out, "cd");
    for (int i = 0; i < 3; ++i) {
        out[0] = '#';
        EXPECT_EQ(iol_gets(&s, out, sizeof out), 0);
        EXPECT_STREQ(out, "");
    }
    EXPECT_EQ(iol_close(&s), 0);

    // A 300-byte line read with size 140: cut to 139 bytes, full length back.
    const std::string g = make("long.txt", std::string(300, 'q') + "\n");
    ASSERT_GE(iol_openr(&s, g.c_str()), 0);
    char small[140 + 4];
    std::fill(std::begin(small), std::end(small), '#');
    EXPECT_EQ(iol_gets(&s, small, 140), 301);
    EXPECT_EQ(std::string(small), std::string(139, 'q'));
    EXPECT_EQ(small[140], '#');
    EXPECT_EQ(iol_gets(&s, small, 140), 0);
    EXPECT_EQ(iol_close(&s), 0);
}

// Every file of the table read with several sizes (1 included) must give the
// reference lines, cut to the size with the full length as the result, then
// 0 and an empty text for ever.
TEST_F(Iol, LineReaderMatchesTheLineRules) {
    const std::uint16_t sizes[] = {1, 2, 140, 513, 1024};
    for (const ReadCase& c : read_cases()) {
        const std::string f = make(std::string(c.name) + ".txt", c.data);
        const std::vector<std::string> want = reference_lines(c.data);
        for (const std::uint16_t size : sizes) {
            iol_clear(&s);
            ASSERT_GE(iol_openr(&s, f.c_str()), 0) << c.name;
            std::vector<char> out(size + 1u, '#');
            for (std::size_t k = 0; k < want.size(); ++k) {
                const std::int16_t got = iol_gets(&s, out.data(), size);
                ASSERT_EQ(got, static_cast<std::int16_t>(std::min<std::size_t>(want[k].size(), INT16_MAX)))
                    << c.name << " size " << size << " line " << k;
                const std::size_t kept = std::min<std::size_t>(want[k].size(), size - 1u);
                ASSERT_EQ(std::string(out.data()), want[k].substr(0, kept))
                    << c.name << " size " << size << " line " << k;
                ASSERT_EQ(out[size], '#') << "wrote past the size";
            }
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(iol_gets(&s, out.data(), size), 0) << c.name << " size " << size;
                EXPECT_EQ(out[0], '\0');
            }
            EXPECT_EQ(iol_close(&s), 0);
        }
    }
}

TEST_F(Iol, WholeLineReaderMatchesTheLineRules) {
    std::vector<ReadCase> cases = read_cases();
    cases.push_back({"line_of_70000", std::string(70000, 'L') + "\r\n" + "end"});
    for (const ReadCase& c : cases) {
        const std::string f = make(std::string(c.name) + ".txt", c.data);
        const std::vector<std::string> want = reference_lines(c.data);
        iol_clear(&s);
        ASSERT_GE(iol_openr(&s, f.c_str()), 0) << c.name;
        std::string line;
        for (std::size_t k = 0; k < want.size(); ++k) {
            // Kept whole, or cut: the count is the whole line's either way.
            const std::size_t keep = k % 3 == 0 ? 5 : SIZE_MAX;
            ASSERT_EQ(iol_getline(&s, line, keep), static_cast<std::int64_t>(want[k].size()))
                << c.name << " line " << k;
            ASSERT_EQ(line, want[k].substr(0, keep)) << c.name << " line " << k;
        }
        line = "stale";
        EXPECT_EQ(iol_getline(&s, line, SIZE_MAX), 0) << c.name;
        EXPECT_EQ(line, "");
        EXPECT_EQ(iol_getline(&s, line, SIZE_MAX), 0) << c.name;
        EXPECT_EQ(iol_close(&s), 0);
    }
}

// The stream as it would be if it read 512 bytes at a time from the data:
// the record's buffer, count and pos after each line.
struct Model512 {
    explicit Model512(std::string d) : data(std::move(d)) {}
    std::string data;
    std::size_t file = 0;  // next byte the platform would give
    std::uint8_t buffer[iol_bufsize] = {};
    std::int16_t count = 0, pos = 0;

    std::int64_t gets() {
        std::int64_t consumed = 0;
        std::int16_t n = count, i = pos;
        for (;;) {
            if (i >= n) {
                const std::size_t got = std::min<std::size_t>(iol_bufsize, data.size() - file);
                if (got == 0) break;
                std::memcpy(buffer, data.data() + file, got);
                file += got;
                n = static_cast<std::int16_t>(got);
                i = 0;
            }
            const auto b = buffer[i];
            if (b == 26) break;
            ++i;
            ++consumed;
            if (b == 10 || b == 138) break;
        }
        count = n;
        pos = i;
        return consumed;
    }
};

// Whatever the platform reads at once, the record holds what a stream with
// one 512-byte buffer would hold, line after line, up to the end.
TEST_F(Iol, RecordFollowsTheBufferModel) {
    for (const ReadCase& c : read_cases()) {
        const std::string f = make(std::string(c.name) + ".txt", c.data);
        Model512 m(c.data);
        iol_clear(&s);
        ASSERT_GE(iol_openr(&s, f.c_str()), 0) << c.name;
        char out[200];
        for (int k = 0;; ++k) {
            const std::int64_t want = m.gets();
            const std::int16_t got = iol_gets(&s, out, sizeof out);
            ASSERT_EQ(got, std::min<std::int64_t>(want, INT16_MAX)) << c.name << " line " << k;
            ASSERT_EQ(s.count, m.count) << c.name << " line " << k;
            ASSERT_EQ(s.pos, m.pos) << c.name << " line " << k;
            ASSERT_EQ(std::memcmp(s.buffer, m.buffer, static_cast<std::size_t>(m.count)), 0)
                << c.name << " line " << k;
            if (want == 0) break;
        }
        EXPECT_EQ(iol_close(&s), 0);
    }
}

// Raw reading hands over every byte before the first Ctrl-Z once, in order,
// alone or between line reads, and leaves the record where line reads of
// the same bytes would have left it.
TEST_F(Iol, BlockReadsGiveEveryByteOnce) {
    for (const ReadCase& c : read_cases()) {
        const std::string f = make(std::string(c.name) + ".txt", c.data);
        const std::string want = c.data.substr(0, c.data.find('\x1A'));
        for (const bool mixed : {false, true}) {
            iol_clear(&s);
            ASSERT_GE(iol_openr(&s, f.c_str()), 0) << c.name;
            std::string got;
            for (int turn = 0;; ++turn) {
                if (mixed && turn % 3 == 1) {
                    std::string line;
                    const std::int64_t n = iol_getline(&s, line, SIZE_MAX);
                    ASSERT_GE(n, 0);
                    got += line;
                    continue;
                }
                const std::uint8_t* p = nullptr;
                const std::int32_t n = iol_getblock(&s, &p);
                ASSERT_GE(n, 0) << c.name;
                if (n == 0) break;
                ASSERT_LE(static_cast<std::size_t>(n), block);
                got.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
            }
            ASSERT_EQ(got.size(), want.size()) << c.name << (mixed ? " mixed" : "");
            EXPECT_TRUE(got == want) << c.name << (mixed ? " mixed" : "");

            // At the end (or the Ctrl-Z) as the model stands there.
            Model512 m(c.data);
            while (m.gets() > 0) {
            }
            EXPECT_EQ(s.count, m.count) << c.name;
            EXPECT_EQ(s.pos, m.pos) << c.name;
            EXPECT_EQ(std::memcmp(s.buffer, m.buffer, static_cast<std::size_t>(m.count)), 0) << c.name;
            const std::uint8_t* p = nullptr;
            EXPECT_EQ(iol_getblock(&s, &p), 0) << c.name;
            char out[8];
            EXPECT_EQ(iol_gets(&s, out, sizeof out), 0) << c.name;
            EXPECT_EQ(iol_close(&s), 0);
        }
    }
}

// The read-ahead belongs to the handle the stream was opened with: a record
// that is given another handle reads from that one, as a record with one
// buffer would.
TEST_F(Iol, ARecordGivenAnotherHandleReadsFromIt) {
    const std::string f = make("a.txt", "from a\n");
    const std::string g = make("b.txt", "from b\n");
    iol_clear(&s);
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    const int other = plat_open(g.c_str(), plat_open_mode::read);
    ASSERT_GE(other, 0);
    const std::int16_t own = s.handle;
    s.handle = static_cast<std::int16_t>(other);
    char out[16];
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 7);
    EXPECT_STREQ(out, "from b\n");
    s.handle = own;
    s.count = 0;
    s.pos = 0;
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 7);
    EXPECT_STREQ(out, "from a\n");
    EXPECT_EQ(plat_close(other), 0);
    EXPECT_EQ(iol_close(&s), 0);
}

// A line longer than the 16-bit result can count reads as cut, never as the
// end of the input or as a failure, and the next line follows intact.
TEST_F(Iol, LineBeyondSixteenBitCountStaysACutLine) {
    const std::string f = make("huge.txt", std::string(70000, 'h') + "\n" + "after\n");
    iol_clear(&s);
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    char out[16];
    EXPECT_EQ(iol_gets(&s, out, sizeof out), INT16_MAX);
    EXPECT_EQ(std::string(out), std::string(15, 'h'));
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 6);
    EXPECT_STREQ(out, "after\n");
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 0);
    EXPECT_EQ(iol_close(&s), 0);
}

// Outside the contract, but a size of 0 writes nothing, not even the NUL.
TEST_F(Iol, SizeZeroStoresNothing) {
    const std::string f = make("in.txt", "abc\nd\n");
    iol_clear(&s);
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    char out[2] = {'#', '#'};
    EXPECT_EQ(iol_gets(&s, out, 0), 4);
    EXPECT_EQ(out[0], '#');
    EXPECT_EQ(iol_gets(&s, out, 2), 2);
    EXPECT_EQ(out[0], 'd');
    EXPECT_EQ(out[1], '\0');
    EXPECT_EQ(iol_close(&s), 0);
}

TEST_F(Iol, ReadAndGetlineMixOnOneStream) {
    const std::string f = make("mix.txt", "one\ntwo\nthree\n");
    iol_clear(&s);
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    char out[8];
    std::string line;
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 4);
    EXPECT_EQ(iol_getline(&s, line, SIZE_MAX), 4);
    EXPECT_EQ(line, "two\n");
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 6);
    EXPECT_STREQ(out, "three\n");
    EXPECT_EQ(iol_close(&s), 0);
}

TEST_F(Iol, ReadFailureIsNegativeAndLeavesATerminatedText) {
    const std::string f = make("in.txt", "abc\n");
    iol_clear(&s);
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    // Point the stream at a handle that cannot be read from.
    const int w = plat_open(path("w.txt").c_str(), plat_open_mode::write);
    ASSERT_GE(w, 0);
    const std::int16_t own = s.handle;
    s.handle = static_cast<std::int16_t>(w);
    char out[8] = "#######";
    EXPECT_LT(iol_gets(&s, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.pos, 0);
    std::string line = "x";
    EXPECT_LT(iol_getline(&s, line, SIZE_MAX), 0);
    const std::uint8_t* p = nullptr;
    EXPECT_LT(iol_getblock(&s, &p), 0);
    s.handle = own;
    plat_close(w);
    // The input is still there for a reader that tries again.
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 4);
    EXPECT_STREQ(out, "abc\n");
    EXPECT_EQ(iol_close(&s), 0);
}

TEST_F(Iol, Seek) {
    const std::string f = make("in.txt", "first\nsecond\nthird\n");
    iol_clear(&s);
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    char out[32];
    ASSERT_EQ(iol_gets(&s, out, sizeof out), 6);
    ASSERT_EQ(iol_gets(&s, out, sizeof out), 7);
    EXPECT_EQ(iol_seek(&s, 0), 0);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 6);
    EXPECT_STREQ(out, "first\n");
    EXPECT_EQ(iol_seek(&s, 9), 0);  // into the middle of a line
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 4);
    EXPECT_STREQ(out, "ond\n");
    EXPECT_EQ(iol_seek(&s, 1000), 0);  // past the end: the input is at its end
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 0);

    // A refused seek leaves the record as it was.
    ASSERT_EQ(iol_seek(&s, 0), 0);
    ASSERT_EQ(iol_gets(&s, out, sizeof out), 6);
    const iol_file before = s;
    EXPECT_EQ(iol_seek(&s, -1), -1);
    EXPECT_EQ(s.count, before.count);
    EXPECT_EQ(s.pos, before.pos);
    EXPECT_EQ(s.handle, before.handle);
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 7);
    EXPECT_STREQ(out, "second\n");

    EXPECT_EQ(iol_close(&s), 0);
    EXPECT_EQ(iol_seek(&s, 0), -1);  // closed
}

TEST_F(Iol, ClearOpenCloseStates) {
    std::fill(reinterpret_cast<unsigned char*>(&s), reinterpret_cast<unsigned char*>(&s + 1), 0xAB);
    iol_clear(&s);
    EXPECT_EQ(s.handle, -1);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(s.link.next, nullptr);
    EXPECT_EQ(s.link.prev, nullptr);
    EXPECT_EQ(s.buffer[0], 0);
    EXPECT_EQ(s.buffer[iol_bufsize - 1], 0);
    EXPECT_EQ(iol_isopen(&s), 0);
    EXPECT_EQ(iol_close(&s), 0);  // never opened

    const std::string f = make("a.txt", "a\n");
    ASSERT_GE(iol_openr(&s, f.c_str()), 0);
    EXPECT_EQ(iol_isopen(&s), 1);
    EXPECT_EQ(lst_count(iol_openlist()), 1);
    EXPECT_EQ(iol_close(&s), 0);
    EXPECT_EQ(iol_isopen(&s), 0);
    EXPECT_EQ(s.handle, -1);
    EXPECT_EQ(lst_count(iol_openlist()), 0);
    EXPECT_EQ(iol_close(&s), 0);  // twice
}

// Clearing a record that is still open (to reuse it) must not cut the list
// of open streams behind it: the streams opened after it have to read and
// close as usual.
TEST_F(Iol, ClearingAnOpenRecordClosesIt) {
    const std::string f = make("a.txt", "a\n");
    ASSERT_GE(iol_openr(&r, f.c_str()), 0);
    ASSERT_GE(iol_openr(&w, make("b.txt", "b\n").c_str()), 0);
    iol_clear(&r);
    EXPECT_EQ(iol_isopen(&r), 0);
    EXPECT_EQ(lst_count(iol_openlist()), 1);
    EXPECT_EQ(lst_first(iol_openlist()), &w.link);
    char out[4];
    EXPECT_EQ(iol_gets(&w, out, sizeof out), 2);
    EXPECT_STREQ(out, "b\n");
    EXPECT_EQ(iol_close(&w), 0);
    EXPECT_EQ(iol_isopen(&w), 0);
    EXPECT_EQ(lst_count(iol_openlist()), 0);
    // The record can be opened again.
    ASSERT_GE(iol_openr(&r, f.c_str()), 0);
    EXPECT_EQ(iol_close(&r), 0);
}

TEST_F(Iol, FailedOpenIsNotTracked) {
    iol_clear(&s);
    s.count = 5;
    s.pos = 3;
    EXPECT_LT(iol_openr(&s, path("missing.txt").c_str()), 0);
    EXPECT_EQ(s.handle, -1);  // keeps its previous value
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.pos, 0);
    EXPECT_EQ(lst_count(iol_openlist()), 0);
    EXPECT_LT(iol_openr(&s, dir_.string().c_str()), 0);  // a directory is no file
    EXPECT_EQ(s.handle, -1);
    EXPECT_EQ(lst_count(iol_openlist()), 0);
}

// Opening a record that is open already would link it twice and lose its
// handle; it is refused and the stream goes on as before.
TEST_F(Iol, OpeningAnOpenRecordIsRefused) {
    const std::string f = make("a.txt", "line one\nline two\n");
    const std::string g = make("b.txt", "other\n");
    iol_clear(&s);
    const std::int16_t h = iol_openr(&s, f.c_str());
    ASSERT_GE(h, 0);
    char out[32];
    ASSERT_EQ(iol_gets(&s, out, sizeof out), 9);
    EXPECT_LT(iol_openr(&s, g.c_str()), 0);
    EXPECT_EQ(s.handle, h);
    EXPECT_EQ(lst_count(iol_openlist()), 1);
    EXPECT_EQ(iol_gets(&s, out, sizeof out), 9);
    EXPECT_STREQ(out, "line two\n");
    EXPECT_EQ(slurp("b.txt"), "other\n");
    EXPECT_EQ(iol_close(&s), 0);
}

// A record that was never cleared may hold any handle; closing it must not
// close a handle that belongs to someone else.
TEST_F(Iol, CloseLeavesAForeignHandleAlone) {
    const std::string f = make("a.txt", "abc");
    const int h = plat_open(f.c_str(), plat_open_mode::read);
    ASSERT_GE(h, 0);
    iol_file foreign{};
    foreign.handle = static_cast<std::int16_t>(h);
    EXPECT_EQ(iol_close(&foreign), 0);
    char b[4];
    EXPECT_EQ(plat_read(h, b, 3), 3);
    EXPECT_EQ(plat_close(h), 0);
}

TEST_F(Iol, OpenListKeepsOpeningOrder) {
    for (int i = 0; i < 3; ++i) {
        iol_clear(&three[i]);
        ASSERT_GE(iol_openr(&three[i], make("f" + std::to_string(i), "x").c_str()), 0);
    }
    lst_head* list = iol_openlist();
    ASSERT_EQ(lst_count(list), 3);
    EXPECT_EQ(lst_first(list), &three[0].link);
    EXPECT_EQ(lst_next(list, &three[0].link), &three[1].link);
    EXPECT_EQ(lst_last(list), &three[2].link);
    EXPECT_EQ(iol_close(&three[1]), 0);
    EXPECT_EQ(lst_next(list, &three[0].link), &three[2].link);
    EXPECT_EQ(iol_close(&three[2]), 0);
    EXPECT_EQ(lst_first(list), &three[0].link);
    EXPECT_EQ(lst_last(list), &three[0].link);
    EXPECT_EQ(iol_close(&three[0]), 0);
    EXPECT_EQ(lst_count(list), 0);
    for (const iol_file& t : three) EXPECT_EQ(t.handle, -1);
}

}  // namespace
