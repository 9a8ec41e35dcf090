// The compiler output scanner: the line test as a table, and whole runs in a
// child process (every failing run ends the program).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>
#include <filesystem>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagsift.h"
#include "plat_test.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

const char* const banner =
    "DIAGSIFT 1.01 - Scan compiler output for errors\n"
    "Provided as is, without warranty of any kind.\n";

struct line_case {
    const char* line;
    std::int16_t bad;
};

TEST(diag_isbad, judges_lines_by_the_accepted_texts) {
    const line_case cases[] = {
        // plain lines
        {"", 0},
        {"Compiling CUSTPAGE.C:\r\n", 0},
        {"        Available memory 412688\r\n", 0},
        // errors; only the summary with four blanks and None passes
        {"Error CUSTPAGE.C 140: Undefined symbol 'cust_key' in function cust_find\r\n", 1},
        {"Error messages:    None\r\n", 0},
        {"Error messages:   None\r\n", 1},   // three blanks
        {"Error messages: None\r\n", 1},     // one blank
        {"Error messages:     None\r\n", 1}, // five blanks
        {"Error messages:    1\r\n", 1},
        {"Errors: 0", 1},                    // the word anywhere counts
        {"2 Errors", 1},
        // warnings; the three accepted texts pass
        {"Warning CUSTPAGE.C 188: Possible use of 'len' before definition\n", 1},
        {"Warning CUSTPAGE.C 112: Call to function with no prototype in function edit\n", 0},
        {"Warning CUSTPAGE.C 112: Call to function 'edit' with no prototype\n", 1},
        {"Warning: use /e with TLINK to obtain debug information\n", 0},
        {"Warning messages:  None\n", 0},
        {"Warning messages: None\n", 1},     // one blank
        {"Warning messages:   None\n", 1},   // three blanks
        {"Warning messages:  3\n", 1},
        {"Warnings: 2", 1},
        {"Call to function with no prototype", 0},  // no warning word at all
        // a line with "Error" is judged by the error rule alone
        {"Error CUSTPAGE.C 9: Call to function with no prototype\n", 1},
        {"Error messages:    None  Warning messages:  7\n", 0},
        {"Warning messages:  None  Error messages:    1\n", 1},
        {"Warning: use /e with TLINK Error\n", 1},
        // a fatal error fails the run unless the line holds "Error" (then
        // the error rule alone decides), and whatever warning text is there
        {"Fatal main.c 3: Unable to open include file 'stdio.h'\r\n", 1},
        {"**Fatal** clear.ASM(6) Unexpected end of file encountered\r\n", 1},
        {"Fatal: Unable to open file 'test.obj'\r\n", 1},
        {"Fatal", 1},
        {"Fatal Warning: use /e with TLINK\n", 1},
        {"Warning messages:  None Fatal\n", 1},
        {"Fatal: Error messages:    None\n", 0},
        {"Fatal Error CUSTPAGE.C 1: Too many errors\n", 1},
        {"fatal: no input files\n", 0},
        {"FATAL\n", 0},
        {"Fata l", 0},
        // lower case and upper case are other words
        {"error: expected ';' before '}' token\n", 0},
        {"warning: unused variable 'x'\n", 0},
        {"ERROR\n", 0},
        {"WARNING\n", 0},
        {"Erro r", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bad, diag_isbad(c.line)) << '"' << c.line << '"';
}

// Lines the old compilers' rules leave acceptable, judged by the forms that
// gcc, clang, GNU ld and lld write (escape sequences left out).
TEST(diag_isbad, judges_the_forms_of_gcc_clang_and_the_linkers) {
    const line_case cases[] = {
        {"main.c:4:5: error: expected ';' before '}' token\n", 1},
        {"cc1: fatal error: nosuch.h: No such file or directory\n", 1},
        {"gcc: fatal error: no input files\n", 1},
        {"collect2: error: ld returned 1 exit status\n", 1},
        {"ld.lld: error: undefined symbol: missing\n", 1},
        {"clang: error: linker command failed with exit code 1 (use -v to see invocation)\n", 1},
        {"/usr/bin/ld: main.o: in function `main':\n", 0},
        {"main.c:(.text+0x9): undefined reference to `missing'\n", 1},
        {"/usr/bin/ld: b.o:(.bss+0x0): multiple definition of `x'; a.o:(.bss+0x0): first defined here\n", 1},
        {"/usr/bin/ld: cannot find -lnosuch: No such file or directory\n", 0},  // collect2 says it
        {"main.c:2:9: warning: unused variable 'x' [-Wunused-variable]\n", 1},
        {"main.c:2:9: warning: Call to function with no prototype\n", 0},
        {"main.c: In function 'main':\n", 0},
        {"main.c:2:9: note: declared here\n", 0},
        {"    2 |     int x;\n", 0},
        {"      |         ^\n", 0},
        {"2 warnings and 2 errors generated.\n", 0},
        {"error: no such thing\n", 0},    // begins with the word: no ": " before it
        {"warning: no such thing\n", 0},
        {"a.c:1: Error:x\n", 1},          // the old rule
        {"a.c:1:error: x\n", 0},          // no blank after the colon
        {"a.c:1: errors: x\n", 0},
        {"a.c:1: fatal error:x\n", 1},
        {"undefined reference\n", 0},
        {"multiple definitions of x\n", 0},
        // the old rules decide first: a clean summary still fails on a new form
        {"Error messages:    None  a.c:1: error: x\n", 1},
        {"Warning: use /e with TLINK a.c:1: warning: x\n", 0},  // its accepted text accepts both
        {"Warning messages:  None a.c:1: fatal error: x\n", 1},
        // coloured output: escape sequences are left out of the test
        {"\x1b[01m\x1b[Kmain.c:4:5:\x1b[m\x1b[K \x1b[01;31m\x1b[Kerror: \x1b[m\x1b[Kexpected\n", 1},
        {"\x1b[01m\x1b[Kmain.c:2:9:\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning: \x1b[m\x1b[Kunused\n", 1},
        {"\x1b[01m\x1b[Kmain.c:2:9:\x1b[m\x1b[K \x1b[01;36m\x1b[Knote: \x1b[m\x1b[Kdeclared\n", 0},
        {"undefined\x1b[1m reference\x1b[0m to x\n", 1},
        {"a.c:1\x1b[1m:\x1b[0m \x1b[31merror:\n", 1},
        {"a.c:1:\x1b error: x\n", 0},     // an ESC without [ stays
        {"a.c:1:\x1b[ error: x\n", 0},    // the blank is part of it, and 'e' its final byte
        {"a.c:1: err\x1b[1\x01or: x\n", 0},  // a byte that cannot belong ends it and is tested
        {"a.c:1: err\x1b[12;3Hor: x\n", 1},
        {"E\x1b[mrror\n", 0},             // the old rules read the line as it is
    };
    for (const auto& c : cases) EXPECT_EQ(c.bad, diag_isbad(c.line)) << '"' << c.line << '"';
}

// The build tools' own failure lines: the compiler's crash anywhere, Ninja's
// failed edge and make's errors at the start of a line; and what they write
// besides, which passes.
TEST(diag_isbad, judges_the_failure_lines_of_make_and_ninja) {
    const line_case cases[] = {
        {"big.c:200002:1: internal compiler error: Segmentation fault\n", 1},
        {"gcc: internal compiler error: Killed signal terminated program cc1\n", 1},
        {"internal compiler error: x\n", 0},  // no ": " before it
        {"FAILED: CMakeFiles/gen /tmp/b/CMakeFiles/gen\n", 1},
        {"FAILED: \n", 1},
        {"\x1b[31mFAILED: \x1b[0mgen.o\n", 1},  // Ninja's colour
        {"FAILED:x\n", 0},
        {" FAILED: x\n", 0},                    // not at the start
        {"2 tests FAILED: see the log\n", 0},
        {"ninja: build stopped: subcommand failed.\n", 0},
        {"make: *** No rule to make target 'foo', needed by 'all'.  Stop.\n", 1},
        {"make[2]: *** [CMakeFiles/app.dir/build.make:76: a.o] Error 1\n", 1},
        {"make[12]: *** Waiting for unfinished jobs....\n", 1},
        {"make[]: *** x\n", 0},
        {"make[2a]: *** x\n", 0},
        {"make: ***x\n", 0},
        {"gmake: *** x\n", 0},
        {"  make: *** x\n", 0},
        {"make[2]: Entering directory '/tmp/b'\n", 0},
        {"make: Nothing to be done for 'all'.\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bad, diag_isbad(c.line)) << '"' << c.line << '"';
}

// OSC sequences (ESC ] to BEL or ESC \) are left out of every rule: a link's
// target is never shown. A line that ends inside one has no OSC left out.
TEST(diag_isbad, looks_past_osc_sequences) {
    struct accept_back {
        ~accept_back() { diag_accept.clear(); }
    } back;
    const char* const link =
        "w.c:3:9: \x1b[01;35m\x1b[Kwarning: \x1b[m\x1b[Kunused variable 'spare' [\x1b[01;35m\x1b[K"
        "\x1b]8;;https://gcc.gnu.org/onlinedocs/gcc/Warning-Options.html#index-Wunused-variable\x07"
        "-Wunused-variable\x1b]8;;\x07\x1b[m\x1b[K]\n";
    EXPECT_EQ(diag_isbad(link), 1);
    diag_accept = {"[-Wunused-variable]"};
    const line_case cases[] = {
        {link, 0},
        {"a.c:1: warning: x [\x1b]8;;https://x/Warning-Options\x1b\\-Wunused-variable\x1b]8;;\x1b\\]\n", 0},
        {"a.c:1:\x1b]8;;u\x07 warning: x [-Wunused-variable]\n", 0},
        {"a.c:1:\x1b]8;;u\x07 error: x\n", 1},
        {"\x1b]0;Error\x07 all is well\n", 0},
        {"\x1b]0;Error\x1b\\ all is well\n", 0},
        {"\x1b]0;Error all is well\n", 1},           // not closed: nothing is left out
        {"\x1b]0;x\x07 \x1b]0;Error\n", 1},
        {"\x1b]0;x\x1b\x1b\\Fatal\n", 1},
        {"a.c:1: e\x1b]8;;x\x07rror: y\n", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bad, diag_isbad(c.line)) << '"' << c.line << '"';
}

// --gnu: only the Linux forms, and only the user's texts accept a warning.
TEST(diag_isbad, judges_by_the_linux_forms_alone_with_gnu) {
    struct gnu_back {
        ~gnu_back() {
            diag_gnu = false;
            diag_accept.clear();
        }
    } back;
    diag_gnu = true;
    const line_case cases[] = {
        {"[ 33%] Building C object CMakeFiles/good.dir/ErrorHandler.c.o\n", 0},
        {"[ 66%] Building C object CMakeFiles/good.dir/WarningBanner.c.o\n", 0},
        {"Error CUSTPAGE.C 140: Undefined symbol 'cust_key'\n", 0},
        {"Fatal: Unable to open file 'test.obj'\n", 0},
        {"Warning CUSTPAGE.C 188: Possible use of 'len' before definition\n", 0},
        {"main.c:4:5: error: expected ';' before '}' token\n", 1},
        {"cc1: fatal error: nosuch.h: No such file or directory\n", 1},
        {"main.c:(.text+0x9): undefined reference to `missing'\n", 1},
        {"b.o:(.bss+0x0): multiple definition of `x'; a.o:(.bss+0x0): first defined here\n", 1},
        {"big.c:2:1: internal compiler error: Segmentation fault\n", 1},
        {"FAILED: gen\n", 1},
        {"make: *** [Makefile:2: all] Error 2\n", 1},
        {"main.c:2:9: warning: unused variable 'x' [-Wunused-variable]\n", 1},
        {"main.c:2:9: warning: Call to function with no prototype\n", 1},
        {"Warning: use /e with TLINK a.c:1: warning: x\n", 1},
        {"Warning messages:  None a.c:1: warning: x\n", 1},
        {"\x1b]8;;https://x/Error\x07 all is well\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bad, diag_isbad(c.line)) << '"' << c.line << '"';
    diag_accept = {"[-Wunused-variable]"};
    EXPECT_EQ(diag_isbad("main.c:2:9: warning: unused variable 'x' [-Wunused-variable]\n"), 0);
    EXPECT_EQ(diag_isbad("main.c:2:9: error: unused variable 'x' [-Wunused-variable]\n"), 1);
}

// The user's accepted texts accept warning lines of both kinds, and never an
// error line.
TEST(diag_isbad, accepts_the_texts_the_user_gives) {
    struct accept_back {
        ~accept_back() { diag_accept.clear(); }
    } back;
    diag_accept = {"[-Wunused-parameter]", "deprecated"};
    const line_case cases[] = {
        {"a.c:1:10: warning: unused parameter 'x' [-Wunused-parameter]\n", 0},
        {"a.c:1:10: warning: unused variable 'y' [-Wunused-variable]\n", 1},
        {"Warning A.C 3: 'gets' is deprecated\n", 0},
        {"Warning A.C 3: Unreachable code\n", 1},
        {"a.c:1:10: error: 'x' is deprecated\n", 1},
        {"Error A.C 3: 'x' is deprecated\n", 1},
        {"Fatal: deprecated\n", 1},
        {"a.c:1: \x1b[35mwarning:\x1b[m unused [\x1b[1m-Wunused-parameter\x1b[m]\n", 0},
        {"Warning A.C 3: [\x1b[1m-Wunused-parameter\x1b[m]\n", 1},  // the old rule reads it as it is
        {"a.c:1: \x1b[35mwarning:\x1b[m unused \x1b[1m[-Wunused-parameter]\x1b[m\n", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bad, diag_isbad(c.line)) << '"' << c.line << '"';
}

// The sifter judges a stream of any size line by line exactly as the line
// test judges each line, wherever the pieces it is fed end: inside a line,
// inside a text it looks for, between CR and LF, after a byte 138.
struct sifted {
    std::string held;
    std::int64_t length;
    std::uint8_t last;
    std::int64_t number;
};

// What the sifter reports, as it reports it.
std::vector<sifted> collected;

void collect(std::string& held, std::int64_t length, std::uint8_t last, std::int64_t number) {
    collected.push_back({held, length, last, number});
}

std::vector<sifted> sift_in_pieces(const std::string& data, std::mt19937& rng, std::size_t most) {
    collected.clear();
    diag_sifter sift(collect, true);
    std::size_t at = 0;
    while (at < data.size()) {
        const std::size_t n = std::min<std::size_t>(data.size() - at, 1 + rng() % most);
        // A copy of its own, so that reading past a piece would be found.
        const std::vector<std::uint8_t> piece(data.begin() + static_cast<std::ptrdiff_t>(at),
                                              data.begin() + static_cast<std::ptrdiff_t>(at + n));
        sift.feed(piece.data(), piece.size());
        at += n;
    }
    sift.end();
    return std::move(collected);
}

// The lines as the line test sees them: NUL as a blank.
std::vector<sifted> by_line_test(const std::string& data) {
    std::vector<sifted> want;
    std::string line;
    std::int64_t number = 0;
    const auto judge = [&] {
        ++number;
        std::string text = line;
        for (char& c : text)
            if (c == '\0') c = ' ';
        if (diag_isbad(text.c_str()))
            want.push_back({text.substr(0, diag_hold), static_cast<std::int64_t>(line.size()),
                            static_cast<std::uint8_t>(line.back()), number});
        line.clear();
    };
    for (const char c : data) {
        line += c;
        if (c == '\n' || static_cast<unsigned char>(c) == 138) judge();
    }
    if (!line.empty()) judge();
    return want;
}

TEST(diag_sifter, judges_every_line_as_the_line_test_does) {
    const std::vector<std::string> words = {
        "Error", "Err", "or", "Error messages:    None", "Error messages:   None", "Fatal", "Fat", "al",
        "Warning", "Warn", "ing", "Call to function with no prototype", "Call to func", "tion with no prototype",
        "Warning: use /e with TLINK", "Warning messages:  None", "Warning messages:", "  None", " ", "x",
        "Compiling CUSTPAGE.C:", "\r\n", "\n", "\r", "\x8A", std::string("\0", 1), "Er", "Wa", "Fa",
        "E", "W", "F", "a", "r",
        // A NUL stands for the blank the screen shows for it.
        std::string("Warning\0messages:  None", 23), std::string("Call to\0function with no prototype", 34),
        std::string("Error messages:   \0None", 23), std::string("Warning:\0use /e with TLINK", 26),
        // The forms of gcc, clang and the linkers, whole and in parts, with
        // escape sequences in and around them.
        "a.c:3:5: error: expected ';'", ": error:", ": fatal error:", ": warning:", ":", ": ", "error:",
        "warning:", "fatal", "undefined reference to", "undefined ref", "erence to", "ef",
        "multiple definition of", "multiple d", "efinition of", std::string(":\0warning:", 10),
        "\x1b[01;31m\x1b[K", "\x1b[m\x1b[K", "\x1b[", "\x1b", "[m", "\x1b[1", "m", "\x1b[K", "[-Wunused]",
        "-Wunused", ":\x1b[m\x1b[K \x1b[01;35m\x1b[Kwarning:", "undefined\x1b[1m reference to",
        // The build tools' failure lines, and OSC sequences.
        ": internal compiler error:", ": internal compiler e", "rror:", "FAILED: ", "FAILED", "FA", "D: ",
        "make: *** ", "make[12]: *** ", "make[", "]: *** ", "make", "e:", "e[", "*** ", "\x1b]8;;https://x/Warning\x07",
        "\x1b]", "\x07", "\x1b\\", "\x1b]0;Error\x1b\\",
    };
    std::mt19937 rng(2026);
    struct accept_back {
        ~accept_back() { diag_accept.clear(); }
    } back;
    struct gnu_back {
        ~gnu_back() { diag_gnu = false; }
    } gnu;
    for (int c = 0; c < 8000; ++c) {
        // Every third case with the user's accepted texts, every fourth one
        // with --gnu.
        diag_accept.clear();
        if (c % 3 == 2) diag_accept = {"[-Wunused]", "ing "};
        diag_gnu = c % 4 == 3;
        std::string data;
        const int n = static_cast<int>(rng() % 60);
        for (int k = 0; k < n; ++k) {
            data += words[rng() % words.size()];
        }
        const std::vector<sifted> want = by_line_test(data);
        const std::vector<sifted> got = sift_in_pieces(data, rng, c % 2 == 0 ? 7 : 200);
        ASSERT_EQ(got.size(), want.size()) << "case " << c;
        for (std::size_t k = 0; k < want.size(); ++k) {
            EXPECT_EQ(got[k].held, want[k].held) << "case " << c << " line " << k;
            EXPECT_EQ(got[k].length, want[k].length) << "case " << c << " line " << k;
            EXPECT_EQ(got[k].last, want[k].last) << "case " << c << " line " << k;
            EXPECT_EQ(got[k].number, want[k].number) << "case " << c << " line " << k;
        }
        if (HasFailure()) return;
    }
}

// A line far longer than what is held is still tested to its last byte,
// and the next line is judged on its own.
TEST(diag_sifter, long_line_is_tested_whole_and_held_in_part) {
    std::mt19937 rng(5);
    for (const std::string& end : {std::string("Warning: x"), std::string("Fatal"), std::string("Err"),
                                   std::string("x.c:1: \x1b[1merror:"), std::string(": err\x1b[Kor:"),
                                   std::string(": error\x1b")}) {
        const std::string line = std::string(300000, 'a') + end + "\r\n";
        const std::string data = line + "Warning messages:  None\n" + "Error\n";
        const std::vector<sifted> got = sift_in_pieces(data, rng, 70000);
        const bool bad = end != "Err" && end != ": error\x1b";
        ASSERT_EQ(got.size(), bad ? 2u : 1u) << end;
        if (bad) {
            EXPECT_EQ(got[0].held, line.substr(0, diag_hold));
            EXPECT_EQ(got[0].length, static_cast<std::int64_t>(line.size()));
            EXPECT_EQ(got[0].last, '\n');
        }
        EXPECT_EQ(got.back().held, "Error\n");
    }
}

// A scratch directory that becomes the current directory for one test.
class diag_run : public testing::Test {
protected:
    void SetUp() override {
        old_ = fs::current_path();
        fs::current_path(scratch_.path());
    }
    void TearDown() override { fs::current_path(old_); }
    static void write(const fs::path& p, const std::string& data) { test_support::write_file(p, data); }
    // Runs diagsift on name in a child process: the console transcript goes
    // to the child's stderr when it ends, a run that returns ends with its
    // status.
    [[noreturn]] static void run(const char* name) { run_with({name}); }
    // The same with the given arguments.
    [[noreturn]] static void run_with(std::vector<std::string> args) {
        plat_test_reset();
        plat_test_transcript_at_exit();
        args.insert(args.begin(), "diagsift");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        std::exit(diag_main(static_cast<int>(args.size()), argv.data()));
    }

private:
    test_support::scratch_dir scratch_{"diagsift_test"};
    fs::path old_;
};

TEST_F(diag_run, upper_cased_name_finds_the_lower_case_file) {
    write("build.log", "Compiling A.C:\nError messages:    None\nWarning messages:  None\n");
    EXPECT_EXIT(run("build.log"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(run("Build.Log"), testing::ExitedWithCode(0), "");
    // The messages show the upper-cased name.
    write("bad.log", "Error A.C 1: Oops\n");
    EXPECT_EXIT(run("bad.log"), testing::ExitedWithCode(1),
                testing::Eq(std::string(banner) +
                            "\n"
                            "Error A.C 1: Oops\n"
                            "? Error(s)/unacceptable warning(s) encountered\n"
                            "  File: BAD.LOG\n"));
    EXPECT_EXIT(run("missing.log"), testing::ExitedWithCode(1),
                testing::Eq(std::string(banner) +
                            "? Error opening file\n"
                            "  File: MISSING.LOG\n"));
}

TEST_F(diag_run, path_through_a_lower_case_directory_opens) {
    // "LOGS/BUILD.LOG" names no directory; the name as typed still opens.
    write("logs/build.log", "Linking A.EXE:\n");
    EXPECT_EXIT(run("logs/build.log"), testing::ExitedWithCode(0), "");
    write("logs/bad.log", "Warning A.C 3: Unreachable code\n");
    EXPECT_EXIT(run("logs/bad.log"), testing::ExitedWithCode(1), "");
}

TEST_F(diag_run, huge_failing_log_never_counts_as_clean) {
    // 32768 offending lines would wrap a 16-bit count to a negative value,
    // and 65536 to zero; either would end the run with success.
    std::string log;
    for (int i = 0; i < 32768; ++i) log += "Error\n";
    write("many.log", log);
    EXPECT_EXIT(run("many.log"), testing::ExitedWithCode(1), "");
    for (int i = 0; i < 32768; ++i) log += "Error\n";
    write("more.log", log);
    EXPECT_EXIT(run("more.log"), testing::ExitedWithCode(1), "");
}

// Of a line longer than what is held, the listing shows its first 64 KiB:
// ended by the console's line end when the line has one, and then the next
// offending line on its own; without a break when it is the unended last.
// The transcript keeps each line whole, however many screen rows it fills.
TEST_F(diag_run, line_longer_than_held_shows_its_first_64_kib) {
    std::string line = "Error A.C 1: ";
    while (line.size() < 70000) line += static_cast<char>('a' + line.size() % 26);
    const std::string shown = line.substr(0, 65536);
    // A line of a byte more than 64 KiB, with no line end, fits what is held.
    const std::string just_held = line.substr(0, 65537);
    const std::string verdict = "? Error(s)/unacceptable warning(s) encountered\n  File: LONG.LOG\n";
    struct listing_case {
        std::string log;
        std::string listed;
    };
    const listing_case cases[] = {
        {line + "\r\nWarning A.C 2: Next\r\n", shown + "\nWarning A.C 2: Next\n"},
        {line + "\nFatal\n", shown + "\nFatal\n"},
        {"Compiling A.C:\n" + line, shown},
        {"Compiling A.C:\n" + just_held, just_held},
    };
    for (const listing_case& c : cases) {
        write("long.log", c.log);
        EXPECT_EXIT(run("long.log"), testing::ExitedWithCode(1),
                    testing::Eq(std::string(banner) + "\n" + c.listed + verdict));
    }
}

// --batch lists a line without its CSI and OSC sequences; of a line that
// ends inside an OSC only the CSI sequences go, and an ESC that begins
// neither stays (shown as its glyph).
TEST_F(diag_run, batch_lists_lines_without_their_escape_sequences) {
    write("esc.log",
          "a.c:1: \x1b[01;35mwarning:\x1b[m x \x1b]8;;u\x07link\x1b]8;;\x1b\\ y\n"
          "\x1b[1mFatal\x1b[m \x1b]0;title\n"
          "Error \x1bx\n");
    EXPECT_EXIT(run_with({"--batch", "esc.log"}), testing::ExitedWithCode(1),
                testing::Eq("esc.log:1: error: a.c:1: warning: x link y\n"
                            "esc.log:2: error: Fatal \u2190]0;title\n"
                            "esc.log:3: error: Error \u2190x\n"
                            "esc.log: error: Error(s)/unacceptable warning(s) encountered\n"));
}

TEST_F(diag_run, nul_byte_does_not_hide_the_rest_of_a_line) {
    write("nul.log", std::string("Compiling A.C:\0 Error A.C 7: Bad\n", 34));
    EXPECT_EXIT(run("nul.log"), testing::ExitedWithCode(1),
                testing::HasSubstr("\nCompiling A.C:  Error A.C 7: Bad\n?"));
    // A NUL is the blank after the colon of a new form too.
    write("nul2.log", std::string("a.c:1:\0warning: x\n", 18));
    EXPECT_EXIT(run("nul2.log"), testing::ExitedWithCode(1), testing::HasSubstr("\na.c:1: warning: x\n?"));
}

}  // namespace
