// The converter frame: command line and file names, logical lines, the
// scanners, the error report and the rule that no output survives an error.

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "convert_fixture.h"
#include "gen.h"
#include "gen_linemap.h"
#include "pg.h"
#include "plat.h"
#include "rg.h"
#include "runtime.h"
#include "runtime_hooks.h"

using namespace convert_test;
using testing::Eq;
using testing::ExitedWithCode;

namespace {

const std::string recgen_banner =
    "RECGEN V1.1(106) - DDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
const std::string pagegen_banner =
    "PAGEGEN V1.1(111) - PDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";

// recgen's own profile, and pagegen's, which has the two facilities of the
// page language (raw lines and heap values).
const gen_profile& recgen = rg_profile;
const gen_profile& pagegen = pg_profile();

class frame : public testing::Test {
protected:
    scratch_dir scratch{"convert_test"};
    fs::path dir = scratch.path();
    std::string base;
    bool running = false;

    void SetUp() override {
        plat_test_reset();
        base = (dir / "t").string();
    }
    void TearDown() override {
        if (running) {
            gen_close();
            jmp_term();
        }
    }

    void input(const std::string& bytes, const char* ext = ".d") {
        write_file(dir / ("t" + std::string(ext)), bytes);
    }
    // Starts the frame on the scratch basename, as "<tool> <dir>/t".
    void open(const gen_profile& p = recgen) {
        jmp_init();
        gen_start(p);
        args a({"tool", base});
        gen_open(a.argc(), a.data());
        running = true;
    }
    std::string transcript() {
        plat_flush();
        return plat_test_transcript();
    }
    std::set<std::string> left() { return entries(dir); }
};

// ---- command line and files ----------------------------------------------------

TEST_F(frame, not_one_argument_prints_usage_and_creates_nothing) {
    input("indexes\n");
    for (std::vector<std::string> words :
         {std::vector<std::string>{"recgen"}, std::vector<std::string>{"recgen", base, "x"}}) {
        EXPECT_EXIT(
            {
                plat_test_transcript_at_exit();
                jmp_init();
                gen_start(recgen);
                args a(words);
                gen_open(a.argc(), a.data());
            },
            ExitedWithCode(1), Eq(recgen_banner + "Usage: recgen <basename>\n"));
        EXPECT_EQ(left(), std::set<std::string>{"t.d"});
    }
}

// An empty --source-name, in either form, is an option error: reported as
// every tool reports one (no banner under --batch), nothing read or created.
TEST_F(frame, an_empty_source_name_is_refused) {
    input("indexes\n");
    const std::string refused =
        "recgen: invalid value '' for option '--source-name'\nTry 'recgen --help' for more information.\n";
    struct row {
        std::vector<std::string> words;
        std::string shown;
    } rows[] = {
        {{"recgen", "--source-name=", base}, recgen_banner + refused},
        {{"recgen", "--source-name", "", base}, recgen_banner + refused},
        {{"recgen", "--batch", "--source-name=", base}, refused},
    };
    for (const row& r : rows) {
        EXPECT_EXIT(
            {
                plat_test_transcript_at_exit();
                jmp_init();
                args a(r.words);
                gen_main(recgen, a.argc(), a.data(), [] {});
            },
            ExitedWithCode(1), Eq(r.shown))
            << r.words[1];
        EXPECT_EQ(left(), std::set<std::string>{"t.d"});
    }
}

TEST_F(frame, names_are_basename_plus_extensions_of_any_length) {
    base = (dir / std::string(200, 'n')).string() + ".v2";
    write_file(base + ".p", "x\n");
    jmp_init();
    gen_start(pagegen);
    args a({"pagegen", base});
    gen_open(a.argc(), a.data());
    running = true;
    EXPECT_EQ(gen_base, base);
    EXPECT_EQ(gen_inname, base + ".p");
    const char* ext[] = {".ph", ".pa", ".px", ".pi"};
    for (int i = 0; i < gen_noutputs; ++i) EXPECT_EQ(gen_outname[i], base + ext[i]);
    EXPECT_EQ(gen_lineno, 0);
    EXPECT_FALSE(gen_eof);
    EXPECT_FALSE(gen_rawmode);
    gen_close();
    for (int i = 0; i < gen_noutputs; ++i) EXPECT_TRUE(fs::exists(gen_outname[i]));
}

TEST_F(frame, missing_input_is_reported_without_line_and_leaves_nothing) {
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open();
        },
        ExitedWithCode(1), Eq(recgen_banner + "? Error opening input file\n"));
    EXPECT_TRUE(left().empty());
}

// An output that cannot be created (a directory of its name) is reported by
// the message alone; the outputs created before it are deleted, the
// directory is left alone.
TEST_F(frame, output_that_cannot_be_created_deletes_those_before_it) {
    const char* ext[] = {".dh", ".da", ".dx", ".di"};
    const char* msg[] = {
        "? Error opening output header file",
        "? Error opening output memory allocation file",
        "? Error opening output external memory allocation file",
        "? Error opening output initialization file",
    };
    input("indexes\n");
    for (int i = 0; i < gen_noutputs; ++i) {
        const std::string blocker = std::string("t") + ext[i];
        fs::create_directory(dir / blocker);
        EXPECT_EXIT(
            {
                plat_test_transcript_at_exit();
                open();
            },
            ExitedWithCode(1), Eq(recgen_banner + msg[i] + "\n"))
            << blocker;
        EXPECT_EQ(left(), (std::set<std::string>{"t.d", blocker}));
        fs::remove(dir / blocker);
    }
}

TEST_F(frame, successful_close_keeps_the_four_outputs) {
    input("line\n");
    open();
    gen_puts(gen_hdr, "h\n");
    gen_printf(gen_alloc, "%s=%d\n", "a", 1);
    gen_puts(gen_ext, "x\n");
    gen_puts(gen_init, "i\n");
    gen_close();
    EXPECT_EQ(out_listed(), 0u) << "the four outputs are committed";
    jmp_term();
    running = false;
    EXPECT_EQ(read_file(dir / "t.dh"), "h\n");
    EXPECT_EQ(read_file(dir / "t.da"), "a=1\n");
    EXPECT_EQ(read_file(dir / "t.dx"), "x\n");
    EXPECT_EQ(read_file(dir / "t.di"), "i\n");
    EXPECT_EQ(transcript(), recgen_banner);
}

// A basename typed with the input extension (any letter case) is taken
// without it, unless the name with the extension added again exists.
TEST_F(frame, a_basename_typed_with_its_extension) {
    write_file(dir / "t.d", "");
    write_file(dir / "u.d", "");
    write_file(dir / "u.d.d", "");
    const std::string d = dir.string() + "/";
    struct name_case {
        std::string arg, base;
    } cases[] = {
        {d + "t.d", d + "t"},     {d + "t.D", d + "t"},       {d + "t", d + "t"},
        {d + "u.d", d + "u.d"},   {d + "none.d", d + "none"}, {d + "t.p", d + "t.p"},
        {".d", ".d"},             {d + "t.dd", d + "t.dd"},
    };
    for (const name_case& c : cases) EXPECT_EQ(front_basename(c.arg.c_str(), ".d"), c.base) << c.arg;
}

// The code section behind #line directives: one before the first line, one
// after a continued line, none where the count goes on; the name is quoted
// as a C string.
TEST_F(frame, line_directives_follow_the_definition_lines) {
    input("one &\ntwo\nthree\n\nfour \x8a" "five\nsix\n");
    open();
    gen_linedirs = true;
    front_setname(gen_inname, "src/a\"b\\c\td.d");
    gen_map_open();
    gen_copycode(false);
    gen_close();
    jmp_term();
    running = false;
    const std::string name = "\"src/a\\\"b\\\\c\\011d.d\"";
    EXPECT_EQ(read_file(dir / "t.di"), "/* Inline code. */\n#line 1 " + name + "\none two\n#line 3 " + name + "\nthree\n\nfour\n#line 5 " +
                                           name + "\nfive\nsix\n");
    EXPECT_EQ(gen_lastline, 6);
}

// A line that ends with a backslash is spliced to the next by the compiler:
// a directive that the numbering asks for waits until the splice has ended,
// so that it never lands inside a macro.
TEST_F(frame, a_directive_never_splits_a_spliced_line) {
    input("#define M(a) a + &\n  1 \\\n  + 2\nint x = M(3);\n");
    open();
    gen_linedirs = true;
    gen_map_open();
    gen_copycode(false);
    gen_close();
    jmp_term();
    running = false;
    const std::string name = " \"" + base + ".d\"\n";
    EXPECT_EQ(read_file(dir / "t.di"),
              "/* Inline code. */\n#line 1" + name + "#define M(a) a +   1 \\\n  + 2\n#line 4" + name + "int x = M(3);\n");
}

// The line map of the generated text: a directive where the compiler's
// count would be wrong and nowhere else, a line broken between values of
// two definition lines, one directive back to the file's own count before
// the next own line (and none when the next text is mapped again), none
// after a backslash.
TEST_F(frame, generated_lines_are_mapped_where_the_count_differs) {
    input("x\n");
    open();
    gen_linedirs = true;
    front_setname(gen_inname, "d.d");
    gen_map_open();
    const std::string own = "\"" + gen_outname[gen_hdr] + "\"";
    gen_puts(gen_hdr, "one\n");
    gen_from(gen_hdr, 7);
    gen_puts(gen_hdr, "seven\n");
    gen_own(gen_hdr);
    gen_from(gen_hdr, 8);  // the count already gives 8: no directive
    gen_put(gen_hdr, {"eight a,"});
    gen_from(gen_hdr, 9);  // mid-line: broken before the value
    gen_put(gen_hdr, {"nine\n"});
    gen_from(gen_hdr, 0);  // a default value changes nothing
    gen_put(gen_hdr, {"ten\n"});
    gen_own(gen_hdr);
    gen_puts(gen_hdr, "own\n");
    gen_from(gen_hdr, 3);
    gen_puts(gen_hdr, "three \\\n");
    gen_own(gen_hdr);
    gen_puts(gen_hdr, "spliced\n");  // no directive may follow the backslash
    gen_puts(gen_hdr, "last\n");
    gen_close();
    jmp_term();
    running = false;
    EXPECT_EQ(read_file(dir / "t.dh"), "one\n#line 7 \"d.d\"\nseven\neight a,\n#line 9 \"d.d\"\nnine\nten\n#line 9 " +
                                           own + "\nown\n#line 3 \"d.d\"\nthree \\\nspliced\n#line 14 " + own +
                                           "\nlast\n");
}

// Names in directives through the prefix maps: the last map given whose
// OLD begins the name wins; an empty OLD begins every name.
TEST_F(frame, prefix_maps_rename_the_start_of_a_name) {
    struct row {
        std::vector<std::pair<std::string, std::string>> maps;
        std::string name, shown;
    } rows[] = {
        {{}, "/src/a.d", "/src/a.d"},
        {{{"/src", "/p"}}, "/src/a.d", "/p/a.d"},
        {{{"/src/", ""}}, "/src/a.d", "a.d"},
        {{{"/src", "/p"}, {"/src/sub", "/q"}}, "/src/sub/a.d", "/q/a.d"},
        {{{"/src/sub", "/q"}, {"/src", "/p"}}, "/src/sub/a.d", "/p/sub/a.d"},
        {{{"/other", "/p"}}, "/src/a.d", "/src/a.d"},
        {{{"", "/root/"}}, "a.d", "/root/a.d"},
    };
    for (const row& r : rows) {
        gen_map_noprefixes();
        for (const auto& [from, to] : r.maps) gen_map_addprefix(from, to);
        EXPECT_EQ(gen_mapname(r.name), r.shown) << r.name;
    }
    gen_map_noprefixes();
}

// The editor line of each value of a continued line, also past a byte 138
// (which ends a physical line but not an editor's).
TEST_F(frame, a_value_knows_the_line_it_was_written_on) {
    input("! note\nfile=a &\n  desc=b &\x8a" "bfac=c &\n  &\nmksz=d\n");
    open();
    ASSERT_EQ(gen_getline(), 0);  // the comment line, empty
    ASSERT_EQ(gen_getline(), 0);
    char word[32];
    char value[140];
    std::vector<std::pair<std::string, std::int32_t>> got;
    while (gen_getcmd(word, sizeof word)) {
        const std::int32_t at = gen_wordline;
        gen_getval(value, sizeof value);
        got.emplace_back(std::string(word) + value, at * 100 + gen_valueline);
    }
    const std::vector<std::pair<std::string, std::int32_t>> want = {
        {"file=a", 202}, {"desc=b", 303}, {"bfac=c", 303}, {"mksz=d", 505}};
    EXPECT_EQ(got, want);
    gen_close();
}

// Lines put together from pieces give the bytes that printf gives for the
// same texts and numbers: pieces of every length from none to past the
// short-copy sizes, numbers of every sign and width, lines that cross the
// end of a block, and declarations into both declaration files.
TEST_F(frame, pieces_give_the_bytes_of_the_formatted_text) {
    input("line\n");
    open();
    const std::string letters(40, 'p');
    const int numbers[] = {0, 7, -1, 255, -32768, 32767, INT_MAX, INT_MIN};
    std::string want;
    char line[128];
    for (int i = 0; i < 9000; ++i) {
        const std::string_view a(letters.data(), static_cast<std::size_t>(i % 41));
        const std::string b(static_cast<std::size_t>(i % 19), 'q');
        const int n = numbers[i % std::size(numbers)];
        gen_put(gen_hdr, {a, "<", n, ">", b, "\n"});
        std::snprintf(line, sizeof line, "%.*s<%d>%s\n", static_cast<int>(a.size()), a.data(), n, b.c_str());
        want += line;
    }
    gen_decl({"int x", 12, ";"});
    gen_decl({"char y[", -3, "];"}, true);
    gen_close();
    jmp_term();
    running = false;
    ASSERT_GT(want.size(), 3u * 65536u);
    EXPECT_EQ(read_file(dir / "t.dh"), want);
    EXPECT_EQ(read_file(dir / "t.da"), "int x12;\nchar y[-3];\n\n");
    EXPECT_EQ(read_file(dir / "t.dx"), "extern int x12;\nextern char y[-3];\n\n");
}

TEST_F(frame, recgen_profile) {
    EXPECT_STREQ(recgen.inext, ".d");
    EXPECT_STREQ(recgen.usage, "Usage: recgen <basename>");
    EXPECT_FALSE(recgen.rawmode);
    EXPECT_FALSE(recgen.getstr);
    EXPECT_TRUE(pagegen.rawmode);
    EXPECT_TRUE(pagegen.getstr);
}

// ---- output failures ---------------------------------------------------------------

// An output that is a link to a full device: the failure shows when the
// buffered text is written at the close. Every other output goes; the link
// to the device stays, as it is written in place and never deleted.
TEST_F(frame, failed_close_of_an_output_deletes_all_of_them) {
    input("only line\n");
    fs::create_symlink("/dev/full", dir / "t.di");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open();
            gen_getline();
            gen_puts(gen_hdr, "kept until the error\n");
            gen_puts(gen_init, "lost\n");
            gen_close();
        },
        ExitedWithCode(1),
        Eq(recgen_banner + report("? Error writing output file", 1, "only line")));
    EXPECT_EQ(left(), (std::set<std::string>{"t.d", "t.di"}));
}

TEST_F(frame, failed_write_is_reported_at_once) {
    input("");
    fs::create_symlink("/dev/full", dir / "t.dx");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open();
            const std::string chunk(1000, 'x');
            for (int i = 0; i < 100; ++i) gen_printf(gen_ext, "%s\n", chunk.c_str());
            std::fputs("not reached\n", stderr);
        },
        ExitedWithCode(1), Eq(recgen_banner + "? Error writing output file\n"));
    EXPECT_EQ(left(), (std::set<std::string>{"t.d", "t.dx"})) << "the link to the device stays";
}

// ---- logical lines -----------------------------------------------------------------

struct line_case {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, int>> lines;  // logical line, gen_lineno after it
};

TEST_F(frame, logical_lines) {
    const std::string long1000(1000, 'a');
    const std::vector<line_case> cases = {
        {"comment", "abc ! comment\r\n", {{"abc", 1}}},
        {"quoted bang", "x='a!b' ! c\n", {{"x='a!b'", 1}}},
        {"comment only and blank lines", "! only\n\n   \nz\n", {{"", 1}, {"", 2}, {"", 3}, {"z", 4}}},
        {"continuation keeps the blank", "first &\nsecond\n", {{"first second", 2}}},
        {"continuation glued", "first&\r\nsecond\r\n", {{"firstsecond", 2}}},
        {"three physical lines", "a &\nb &\nc\nd\n", {{"a b c", 3}, {"d", 4}}},
        {"each physical line starts outside quotes", "'ab &\n!c\nz\n", {{"'ab ", 2}, {"z", 3}}},
        {"bit 7 cleared", "\xC1\xE2 \t\r\n", {{"Ab", 1}}},
        {"byte 138 ends a line", "one\x8Atwo\n", {{"one", 1}, {"two", 2}}},
        {"no final line feed", "last", {{"last", 1}}},
        {"Ctrl-Z ends the input", "a\nb\x1A" "c\nd\n", {{"a", 1}, {"b", 2}}},
        {"continued line cut short by the end", "x = 1; &\n", {{"x = 1; ", 1}}},
        {"lone continuation mark cut short by the end", "a\n&\n", {{"a", 1}, {"", 2}}},
        {"long line cut", std::string(2000, 'q') + "\nnext\n",
         {{std::string(1023, 'q'), 1}, {"next", 2}}},
        {"continuation cut at the room left",
         long1000 + "&\n" + std::string(100, 'b') + "\nnext\n",
         {{long1000 + std::string(23, 'b'), 2}, {"next", 3}}},
        {"empty input", "", {}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        plat_test_reset();
        input(c.bytes);
        open();
        for (const auto& [text, lineno] : c.lines) {
            ASSERT_EQ(gen_getline(), 0);
            EXPECT_EQ(std::string(gen_line), text);
            EXPECT_EQ(gen_lineno, lineno);
            EXPECT_EQ(gen_cursor, gen_line);
        }
        EXPECT_EQ(gen_getline(), 1);
        EXPECT_TRUE(gen_eof);
        EXPECT_STREQ(gen_line, "");
        EXPECT_EQ(gen_getline(), 1);
        EXPECT_STREQ(gen_line, "");
        gen_close();
        jmp_term();
        running = false;
    }
}

// Raw lines (pagegen's image section) are only trimmed on the right; the
// recgen profile has no raw mode and cleans every line.
TEST_F(frame, raw_mode) {
    const std::string bytes = "  a ! b &  \t\r\n\xC1x &\nnext\n";
    input(bytes, ".p");
    open(pagegen);
    gen_rawmode = true;
    ASSERT_EQ(gen_getline(), 0);
    EXPECT_STREQ(gen_line, "  a ! b &");
    ASSERT_EQ(gen_getline(), 0);
    EXPECT_STREQ(gen_line, "\xC1x &");
    gen_rawmode = false;
    ASSERT_EQ(gen_getline(), 0);
    EXPECT_STREQ(gen_line, "next");
    EXPECT_EQ(gen_lineno, 3);
    gen_close();
    jmp_term();
    running = false;

    input(bytes);
    open(recgen);
    gen_rawmode = true;
    ASSERT_EQ(gen_getline(), 0);
    EXPECT_STREQ(gen_line, "  a");
    ASSERT_EQ(gen_getline(), 0);
    EXPECT_STREQ(gen_line, "Ax next");
}

// ---- words and values --------------------------------------------------------------

// One scan step: a command word ('c') or a value ('v') with its buffer size,
// and what it must give.
struct step {
    char kind;
    std::uint16_t size;
    std::int16_t result;
    const char* text;
};

TEST_F(frame, command_words_and_values) {
    const std::vector<std::pair<const char*, std::vector<step>>> cases = {
        {"prefix=abc", {{'c', 32, 0, "prefix="}, {'v', 32, 0, "abc"}, {'c', 32, 1, ""}}},
        {"prefix= abc", {{'c', 32, 0, "prefix="}, {'v', 32, 0, "abc"}}},
        {"prefix =abc", {{'c', 32, 0, "prefix"}, {'c', 32, 0, "="}, {'c', 32, 0, "abc"}}},
        {"PREFIX=CuSt", {{'c', 32, 0, "prefix="}, {'v', 32, 0, "CuSt"}}},
        {"title='Customer No.' x",
         {{'c', 32, 0, "title="}, {'v', 140, 0, "'Customer No.'"}, {'c', 32, 0, "x"}}},
        {"t=\"a 'b\"c d", {{'c', 32, 0, "t="}, {'v', 32, 0, "\"a 'b\""}, {'c', 32, 0, "c"}}},
        {"t=it's", {{'c', 32, 0, "t="}, {'v', 32, 0, "it's"}}},
        {"a=b=c", {{'c', 32, 0, "a="}, {'v', 32, 0, "b=c"}}},
        {"abcdef g", {{'c', 4, 0, "abc"}, {'c', 32, 0, "g"}}},
        {"x=abcdef g", {{'c', 32, 0, "x="}, {'v', 4, 0, "abc"}, {'c', 32, 0, "g"}}},
        {"\tname", {{'c', 32, 0, ""}, {'c', 32, 0, ""}}},
        {"   ", {{'c', 32, 1, ""}}},
        {"", {{'c', 32, 1, ""}}},
    };
    for (const auto& [line, steps] : cases) {
        SCOPED_TRACE(line);
        std::strcpy(gen_line, line);
        gen_cursor = gen_line;
        for (const step& s : steps) {
            char buf[200];
            std::memset(buf, 'Z', sizeof buf);
            std::int16_t r = 0;
            if (s.kind == 'c') r = gen_getcmd(buf, s.size) ? 0 : 1;
            else gen_getval(buf, s.size);
            EXPECT_EQ(r, s.result);
            EXPECT_STREQ(buf, s.text);
        }
    }
}

TEST_F(frame, missing_or_unclosed_value_is_a_parse_error) {
    // The line as written, and as the report shows it (trimmed).
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"file=", "file="},
        {"file=   ", "file="},
        {"title='abc", "title='abc"},
        {"title=\"abc'", "title=\"abc'"},
    };
    for (const auto& [line, shown] : cases) {
        SCOPED_TRACE(line);
        input(std::string(line) + "\n");
        EXPECT_EXIT(
            {
                plat_test_transcript_at_exit();
                open();
                gen_getline();
                char buf[140];
                gen_getcmd(buf, sizeof buf);
                gen_getval(buf, sizeof buf);
            },
            ExitedWithCode(1), Eq(recgen_banner + report("? Error parsing input line", 1, shown)));
        EXPECT_EQ(left(), std::set<std::string>{"t.d"});
    }
}

// The line number of a continued line is that of its last physical line;
// the report shows the logical line.
TEST_F(frame, report_names_the_last_physical_line_of_a_continued_line) {
    input("one\nfirst &\n'abc\n");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open();
            gen_getline();
            gen_getline();
            char buf[32];
            gen_getcmd(buf, sizeof buf);
            gen_getval(buf, sizeof buf);
        },
        ExitedWithCode(1), Eq(recgen_banner + report("? Error parsing input line", 3, "first 'abc")));
    EXPECT_EQ(left(), std::set<std::string>{"t.d"});
}

// The report waits for one key; a key typed ahead is taken by the wait.
TEST_F(frame, report_waits_for_a_key) {
    input("bad\n");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open();
            plat_test_push_key('y', 0x15, 0);
            plat_test_push_key('n', 0x31, 0);
            gen_getline();
            // Runs before the transcript is shown (exit handlers run last first).
            std::atexit([] {
                std::fputs(plat_key_ready() ? "one key left\n" : "no key left\n", stderr);
            });
            gen_error("? Something");
        },
        ExitedWithCode(1), Eq("one key left\n" + recgen_banner + report("? Something", 1, "bad")));
}

// ---- numbers ---------------------------------------------------------------------

TEST_F(frame, numbers) {
    const std::vector<std::pair<const char*, std::int16_t>> good = {
        {"12", 12},        {"-5", -5},          {"0", 0},         {"-", 0},
        {"007", 7},        {"32767", 32767},    {"-32768", -32768}, {"32768", -32768},
        {"65537", 1},      {"-32769", 32767},   {"4294967297", 1},
    };
    for (const auto& [text, value] : good) EXPECT_EQ(gen_getnum(text), value) << text;
}

TEST_F(frame, anything_else_is_an_illegal_number) {
    for (const char* text : {"12a", "+5", "0x10", "", " 1", "1 ", "--1", "1-"}) {
        SCOPED_TRACE(text);
        input("recsiz=x\n");
        EXPECT_EXIT(
            {
                plat_test_transcript_at_exit();
                open();
                gen_getline();
                gen_getnum(text);
            },
            ExitedWithCode(1), Eq(recgen_banner + report("? Illegal number", 1, "recsiz=x")));
    }
}

// ---- heap values (pagegen) ------------------------------------------------------------

TEST_F(frame, heap_values) {
    input("title='Main Menu' x=" + std::string(200, 'v') + "\n", ".p");
    open(pagegen);
    ASSERT_EQ(gen_getline(), 0);
    char word[32];
    ASSERT_TRUE(gen_getcmd(word, sizeof word));
    char* p = nullptr;
    gen_getstr(&p);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "'Main Menu'");
    char* first = p;
    ASSERT_TRUE(gen_getcmd(word, sizeof word));
    gen_getstr(&p);
    EXPECT_NE(p, first);
    EXPECT_EQ(std::string(p), std::string(139, 'v'));
    EXPECT_STREQ(first, "'Main Menu'");  // the dropped value is still valid
}

TEST_F(frame, heap_value_errors) {
    input("title=\n", ".p");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open(pagegen);
            gen_getline();
            char word[32];
            gen_getcmd(word, sizeof word);
            char* p = nullptr;
            gen_getstr(&p);
        },
        ExitedWithCode(1), Eq(pagegen_banner + report("? Error parsing input line", 1, "title=")));

    input("title=abc\n", ".p");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open(pagegen);
            gen_getline();
            char word[32];
            gen_getcmd(word, sizeof word);
            char* p = nullptr;
            plat_test_fail_alloc(1);
            gen_getstr(&p);
        },
        ExitedWithCode(1),
        Eq(pagegen_banner + report("? Out of memory parsing line", 1, "title=abc")));
    EXPECT_EQ(left(), std::set<std::string>{"t.p"});
}

// ---- the report ----------------------------------------------------------------------

// Whatever the language did to the line in place is what the report shows.
TEST_F(frame, report_shows_the_line_as_it_is_now) {
    input("ab@cd\n", ".p");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open(pagegen);
            gen_rawmode = true;
            gen_getline();
            gen_line[2] = ' ';
            gen_error("? Marker already defined");
        },
        ExitedWithCode(1), Eq(pagegen_banner + report("? Marker already defined", 1, "ab cd")));
    EXPECT_EQ(left(), std::set<std::string>{"t.p"});
}

TEST_F(frame, error_before_any_line_is_the_message_alone) {
    input("x\n");
    EXPECT_EXIT(
        {
            plat_test_transcript_at_exit();
            open();
            gen_puts(gen_hdr, "partial\n");
            gen_error("? Anything");
        },
        ExitedWithCode(1), Eq(recgen_banner + "? Anything\n"));
    EXPECT_EQ(left(), std::set<std::string>{"t.d"});
}

}  // namespace
