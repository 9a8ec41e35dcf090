// The test-suite runner's own routines: the built-in list and the skip
// marker in process, and the stops that end the program in a child process.
// Whole runs with a compiler are the end-to-end cases.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "plat_test.h"
#include "runtime_hooks.h"
#include "runtime.h"
#include "suite.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs each test with a scratch directory as the current one, so tests can use bare file names,
// and with the runner's arguments already parsed.
class suite : public testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        vid_init();
        old_ = fs::current_path();
        fs::current_path(scratch_.path());
        // The tool keeps pointers to its arguments, as to main's.
        static char prog[] = "suiterun", cc[] = "bcc", model[] = "l", mode[] = "+", file[] = "X.C";
        static char* argv[] = {prog, cc, model, mode, file, nullptr};
        // The count of five leaves out the closing null. The second and third arguments come back
        // as suite_cc "bcc" and suite_model "l" in the first test below.
        suite_args(5, argv);
    }
    void TearDown() override {
        // Leave the scratch directory here, because scratch_ is destroyed only after TearDown and
        // must not be the current directory by then.
        fs::current_path(old_);
        state_reset();
    }
    // The name is relative, so the file lands in the scratch directory only while SetUp's change
    // of directory holds.
    static void write(const std::string& name, const std::string& data) { test_support::write_file(name, data); }

    test_support::scratch_dir scratch_{"suite_test"};
    fs::path old_;
};

TEST_F(suite, built_in_list_holds_the_twelve_names_in_order) {
    // An assertion rather than an expectation: a wrong count ends the test before the loop indexes
    // twelve entries of both lists.
    ASSERT_EQ(suite_nauto, 12);
    const char* const want[] = {"STRTST.C", "NUMTST.C", "VIDTST.C", "JMPTST.C", "DT4TST.C", "DFMTST.C",
                                "IOLTST.C", "LSTTST.C", "LLSTST.C", "IPSTST.C", "OTLTST.C", "WINTST.C"};
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(suite_auto[static_cast<std::size_t>(i)], want[i]);
    EXPECT_TRUE(suite_useauto);
    EXPECT_FALSE(suite_onlyauto);
    EXPECT_STREQ(suite_cc, "bcc");
    EXPECT_STREQ(suite_model, "l");
}

// The name part starts after the last slash, backslash or colon, and case counts. "STRTST.C/" has
// an empty name part, so it is no member.
TEST_F(suite, membership_compares_the_file_name_part_exactly) {
    const struct {
        const char* path;
        bool in;
    } cases[] = {
        {"STRTST.C", true},         {"WINTST.C", true},  {"SUB/STRTST.C", true}, {"A:STRTST.C", true},
        {"..\\SRC\\DT4TST.C", true}, {"strtst.c", false}, {"STRTST.CPP", false},  {"STRTST", false},
        {"XSTRTST.C", false},       {"STRTST.C/", false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(suite_inauto(c.path), c.in) << c.path;
}

TEST_F(suite, skip_marker_counts_in_the_first_fifty_lines_only) {
    constexpr suite_marker found = suite_marker::found, absent = suite_marker::absent;
    auto lines = [](int n) {
        std::string s;
        for (int i = 1; i < n; ++i) s += "int line" + std::to_string(i) + ";\r\n";
        return s;
    };
    // The marker has 12 characters: after 127 blanks it ends at byte 139 and is found, after 128
    // it ends at byte 140 and is not. The NUL case passes its length, 6 + 1 + 12 + 1 = 20, since a
    // string built from the bare literal would stop at the NUL.
    const struct {
        const char* name;
        std::string text;
        suite_marker skip;
    } cases[] = {
        {"first.c", "/* SKIPSUITERUN */\n", found},
        {"line50.c", lines(50) + "// SKIPSUITERUN\n", found},
        {"line51.c", lines(51) + "// SKIPSUITERUN\n", absent},
        {"last50.c", lines(50) + "SKIPSUITERUN", found},  // no line end
        {"lower.c", "/* skipsuiterun */\n", absent},
        {"cut.c", "/* SKIPSUITE RUN */\n", absent},
        {"empty.c", "", absent},
        {"edge.c", std::string(127, ' ') + "SKIPSUITERUN\n", found},  // ends at byte 139
        {"far.c", std::string(128, ' ') + "SKIPSUITERUN\n", absent},   // past what the buffer holds
        {"ctrlz.c", "int a;\x1aSKIPSUITERUN\n", absent},            // nothing after a Ctrl-Z
        {"nul.c", std::string("int a;\0SKIPSUITERUN\n", 20), absent},  // the line ends at a NUL byte
    };
    for (const auto& c : cases) {
        write(c.name, c.text);
        // Cleared for each case, so the comparison below sees only the message of this one call.
        plat_test_transcript().clear();
        EXPECT_EQ(suite_skipchk(c.name), c.skip) << c.name;
        EXPECT_EQ(plat_test_transcript(), c.skip == found ? "% File contains \"SKIPSUITERUN\"...\n" : "") << c.name;
    }
    // The stream list is circular, so an empty one has a head that points to itself. Checking once
    // after the loop covers every case, also those where the search stops early.
    EXPECT_EQ(iol_openlist()->next, iol_openlist()) << "every stream is closed again";
}

// A stop in a child process: the transcript goes to its stderr at the end.
void stop_in_child(void (*what)()) {
    plat_test_reset();
    plat_test_transcript_at_exit();
    vid_init();
    what();
    // Reached only if the routine returns instead of stopping; status 0 then fails the tests,
    // which all expect 1.
    std::exit(0);
}

TEST_F(suite, a_thirty_first_built_in_name_stops_the_run) {
    EXPECT_EXIT(stop_in_child([] {
                    while (suite_nauto < suite_automax) suite_addauto("EXTRA.C");
                    // Printed only once the list is full, so the expected output proves that the
                    // additions up to the limit passed and the next one stopped the run. The
                    // repeated EXTRA.C must count each time, or the loop above would not end.
                    vid_putline("thirty");
                    suite_addauto("ONEMORE.C");
                }),
                testing::ExitedWithCode(1), testing::Eq("thirty\n? Out of space in auto list\n"));
}

TEST_F(suite, a_break_key_stops_at_the_next_test) {
    EXPECT_EXIT(stop_in_child([] {
                    // Set before the test starts: the heading still appears, with the name in
                    // upper case, and the stop follows it.
                    jmp_brkflag = 1;
                    suite_test("strtst.c");
                }),
                testing::ExitedWithCode(1), testing::Eq("\nTesting STRTST.C\n? Operator requested abort\n"));
}

TEST_F(suite, with_keep_going_a_break_key_ends_the_run_with_the_counts) {
    EXPECT_EXIT(stop_in_child([] {
                    suite_keepgoing = true;
                    // Counts that differ from zero show that the summary reports the run so far.
                    // The interrupted test adds to none of them, and the exit status stays 1.
                    suite_count.passed = 2;
                    suite_count.skipped = 1;
                    jmp_brkflag = 1;
                    suite_test("strtst.c");
                }),
                testing::ExitedWithCode(1),
                testing::Eq("\nTesting STRTST.C\n? Operator requested abort\n\n2 passed, 0 failed, 1 skipped\n"));
}

TEST_F(suite, a_scan_that_runs_out_of_memory_stops_instead_of_passing) {
    write("a.c", "int a;\n");
    EXPECT_EXIT(stop_in_child([] {
                    // Armed inside the child, after the reset and the screen setup, so that the
                    // allocation that fails is the scan's own.
                    plat_test_fail_alloc(1);
                    suite_scan("*.C");
                }),
                testing::ExitedWithCode(1), testing::Eq("? Out of memory\n"));
}

}  // namespace
