// The compiler output scanner: the line test as a table, and whole runs in a
// child process (every failing run ends the program).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
        // lower case and upper case are other words
        {"error: expected ';' before '}' token\n", 0},
        {"warning: unused variable 'x'\n", 0},
        {"ERROR\n", 0},
        {"WARNING\n", 0},
        {"Erro r", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.bad, diag_isbad(c.line)) << '"' << c.line << '"';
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
    [[noreturn]] static void run(const char* name) {
        plat_test_reset();
        plat_test_transcript_at_exit();
        char prog[] = "diagsift";
        std::string arg = name;
        char* argv[] = {prog, arg.data(), nullptr};
        std::exit(diag_main(2, argv));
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

TEST_F(diag_run, nul_byte_does_not_hide_the_rest_of_a_line) {
    write("nul.log", std::string("Compiling A.C:\0 Error A.C 7: Bad\n", 34));
    EXPECT_EXIT(run("nul.log"), testing::ExitedWithCode(1),
                testing::HasSubstr("\nCompiling A.C:  Error A.C 7: Bad\n?"));
}

}  // namespace
