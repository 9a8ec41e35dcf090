// The program frame: break hooks, the exit hook and the fatal exits.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "front.h"

namespace console_test {
namespace {

using Frame = Console;

// The handlers write these counters from signal context, so they are volatile sig_atomic_t; the
// tests reset both or read them as differences from a known start.
volatile std::sig_atomic_t first_handler_calls = 0;
volatile std::sig_atomic_t second_handler_calls = 0;
extern "C" void first_handler(int) { first_handler_calls = first_handler_calls + 1; }
extern "C" void second_handler(int) { second_handler_calls = second_handler_calls + 1; }

TEST_F(Frame, BreakOnlySetsTheFlag) {
    jmp_hookbrk();
    EXPECT_EQ(jmp_brkflag, 0);
    std::raise(SIGINT);
    std::raise(SIGINT);  // breaks merge while the flag is set
    EXPECT_EQ(jmp_brkflag, 1);
    // The first call reports the break and clears the flag, so the second answers 0 and jmp_brkchk
    // finds nothing pending and returns.
    EXPECT_EQ(jmp_brkhit(), 1);
    EXPECT_EQ(jmp_brkhit(), 0);
    EXPECT_EQ(jmp_brkchk(), 0);
    jmp_unhookbrk();
}

TEST_F(Frame, HooksInstallOnceAndRestoreOnce) {
    // This handler has to be in place before jmp_hookbrk, because the hook saves whatever handler
    // it finds and puts that one back later.
    std::signal(SIGINT, first_handler);
    first_handler_calls = 0;
    second_handler_calls = 0;

    jmp_hookbrk();
    std::raise(SIGINT);
    jmp_hookbrk();  // no effect while installed: the flag stays
    EXPECT_EQ(jmp_brkflag, 1);
    EXPECT_EQ(first_handler_calls, 0);

    jmp_unhookbrk();
    EXPECT_EQ(jmp_brkflag, 0) << "every transition clears the flag";
    // With the hook gone the signal reaches first_handler: its count goes from 0 to 1 and the flag
    // stays 0.
    std::raise(SIGINT);
    EXPECT_EQ(first_handler_calls, 1) << "the previous handler is back";
    EXPECT_EQ(jmp_brkflag, 0);

    // A second unhook must not put back a stale handler over a newer one.
    std::signal(SIGINT, second_handler);
    jmp_unhookbrk();
    std::raise(SIGINT);
    EXPECT_EQ(second_handler_calls, 1);
    EXPECT_EQ(first_handler_calls, 1);

    // Installing again saves the handler of that moment.
    jmp_hookbrk();
    std::raise(SIGINT);
    EXPECT_EQ(jmp_brkhit(), 1);
    // jmp_term takes the break hook off as well. The second call must change nothing, so the next
    // signal reaches second_handler and its count goes from 1 to 2.
    jmp_term();
    jmp_term();
    std::raise(SIGINT);
    EXPECT_EQ(second_handler_calls, 2);
    // Signal handlers belong to the whole process, so a handler left here would still be active in
    // later tests.
    std::signal(SIGINT, SIG_DFL);
}

int hook_runs = 0;
std::int16_t count_hook() {
    ++hook_runs;
    return 0;
}

TEST_F(Frame, ExitHookRunsOnceAndIsCleared) {
    hook_runs = 0;
    jmp_exithook = count_hook;
    // The first call runs the hook and leaves the pointer null; the second then has nothing to
    // run, so the count stays 1.
    jmp_term();
    jmp_term();
    EXPECT_EQ(hook_runs, 1);
    EXPECT_EQ(jmp_exithook, nullptr);
}

TEST_F(Frame, InitInstallsTheBreakHooksAndSyncsTheConsole) {
    plat_set_cursor(10, 4);
    jmp_init();
    std::raise(SIGINT);  // would end the test program without the hook
    EXPECT_EQ(jmp_brkhit(), 1);
    EXPECT_EQ(vid_row, 10);
    EXPECT_EQ(vid_col, 4);
    jmp_term();
}

// The death tests below run in a fresh process of this program, without the
// test seam, so what they check is what a tool leaves on a real stderr.
class FrameExit : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Eq compares the whole of stderr. The pending "working" must come out ahead of the message, on
// the same line, and jmp_fatal adds only the final newline.
TEST_F(FrameExit, FatalPrintsItsLineAndEndsWithStatusOne) {
    EXPECT_EXIT(
        {
            jmp_init();
            vid_puts("working");
            jmp_fatal("? Something failed");
        },
        testing::ExitedWithCode(1), testing::Eq(std::string("working? Something failed\n")));
}

TEST_F(FrameExit, AbortEndsWithStatusOneAndNoMessage) {
    EXPECT_EXIT(
        {
            jmp_init();
            vid_putline("before");
            jmp_abort();
        },
        testing::ExitedWithCode(1), testing::Eq(std::string("before\n")));
}

// The signal itself only sets the flag, so the process lives on until jmp_brkchk sees it. Were
// that call to return, exit(0) would give the wrong status and fail the test.
TEST_F(FrameExit, BrkchkAbortsAfterABreak) {
    EXPECT_EXIT(
        {
            jmp_init();
            std::raise(SIGINT);
            jmp_brkchk();
            std::exit(0);
        },
        testing::ExitedWithCode(1), testing::Eq(std::string()));
}

int teardown_runs = 0;
// There is no return statement because jmp_fatal does not come back.
std::int16_t failing_teardown() {
    // A second run would be a fault: report it by a status of its own.
    if (++teardown_runs > 1) std::_Exit(42);
    vid_putline("teardown");
    jmp_fatal("? Teardown failed");
}

// The hook has to be detached before it runs: the nested jmp_fatal then prints its own line and
// ends with status 1, instead of entering the hook again and ending with 42.
TEST_F(FrameExit, FatalInsideTheExitHookDoesNotRunItAgain) {
    EXPECT_EXIT(
        {
            jmp_init();
            jmp_exithook = failing_teardown;
            jmp_fatal("? First error");
        },
        testing::ExitedWithCode(1),
        testing::Eq(std::string("? First error\nteardown\n? Teardown failed\n")));
}

// Only the break hook and the console are set up here, so jmp_fatal has to work with no exit hook
// to call.
TEST_F(FrameExit, FatalBeforeTheExitHookIsRegistered) {
    EXPECT_EXIT(
        {
            jmp_hookbrk();
            vid_init();
            jmp_fatal("? Early");
        },
        testing::ExitedWithCode(1), testing::Eq(std::string("? Early\n")));
}

// The last text has no newline and must appear exactly so, neither lost in a buffer nor completed
// with a line end.
TEST_F(FrameExit, NormalReturnFlushesTheConsole) {
    EXPECT_EXIT(
        {
            jmp_init();
            vid_putline("done");
            vid_puts("no line end");
            jmp_term();
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(std::string("done\nno line end")));
}

}  // namespace
}  // namespace console_test

// ---- Linux options ---------------------------------------------------------------

TEST(Options, TakenBeforeThePositionalArguments) {
    // The second field is the short letter, 0 for none, and the third says that the option takes a
    // value.
    const front_opt opts[] = {{"batch"}, {"keep-going", 'k'}, {"accept", 0, true}};
    struct row {
        std::vector<std::string> words;
        int first;              // -1: refused
        std::string taken;      // "name=value;" for each option taken
        std::string error;
    };
    // Word 0 is the program name, so the first positional index is at least 1. In the "-k" row
    // scanning stops at "a", index 3, and the later "--batch" stays positional. A "--" is
    // consumed, while a lone "-" is itself positional.
    const row rows[] = {
        {{"t", "cust"}, 1, "", ""},
        {{"t", "--batch", "cust"}, 2, "batch;", ""},
        {{"t", "-k", "--batch", "a", "--batch"}, 3, "keep-going;batch;", ""},
        {{"t", "--accept=[-Wx]", "--accept", "y", "f"}, 4, "accept=[-Wx];accept=y;", ""},
        {{"t", "--accept="}, 2, "accept=;", ""},
        {{"t", "--", "--batch"}, 2, "", ""},
        {{"t", "-", "--batch"}, 1, "", ""},
        {{"t", "-x.d"}, 1, "", ""},
        {{"t", "--bogus", "cust"}, -1, "", "unrecognized option '--bogus'"},
        {{"t", "--batch=1", "cust"}, -1, "", "option '--batch' doesn't allow a value"},
        {{"t", "--accept"}, -1, "", "option '--accept' requires a value"},
        {{"t", "--accept=bad"}, -1, "accept=bad;", "invalid value 'bad' for option '--accept'"},
    };
    for (const row& r : rows) {
        std::vector<char*> argv;
        std::vector<std::string> words = r.words;
        // argv points into this row's own copy of the words, so the copy must stay unchanged while
        // argv is in use.
        for (std::string& w : words) argv.push_back(w.data());
        std::string taken;
        const front_optresult got = front_options(
            static_cast<int>(argv.size()), argv.data(), opts,
            [](void* context, const front_opt& o, const char* v) {
                *static_cast<std::string*>(context) += std::string(o.name) + (v ? std::string("=") + v : std::string()) + ";";
                // The text is recorded before the value is judged, which is why the refused "bad"
                // still shows up in taken. A null v means no value was given; "--accept=" passes
                // an empty string instead.
                return v == nullptr || std::string(v) != "bad";
            },
            &taken);
        SCOPED_TRACE(words.size() > 1 ? words[1] : "");
        EXPECT_EQ(got.first, r.first);
        EXPECT_EQ(taken, r.taken);
        EXPECT_EQ(got.error, r.error);
        if (r.first > 0) {
            const std::vector<char*> pos = front_positional(static_cast<int>(argv.size()), argv.data(), got.first);
            // The list holds the program name, the words from got.first on and a closing null.
            // With 5 words and first 3 that is 5 - 3 + 2 = 4 entries: "t", "a", "--batch" and
            // null.
            ASSERT_EQ(pos.size(), argv.size() - static_cast<std::size_t>(got.first) + 2);
            EXPECT_EQ(pos.front(), argv[0]);
            EXPECT_EQ(pos.back(), nullptr);
        }
    }
}
