// The platform's child processes: the argument vector reaches the program
// unchanged and without a shell, a start failure is told apart from a
// failing program, a signal is reported and named, a test program is looked
// for in the current directory first, each program runs in a process group
// of its own, and a time limit ends that whole group.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include <gtest/gtest.h>

#include "plat.h"
#include "plat_test.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override { fs::current_path(old_); }
    // A shell script as an executable file (or not executable).
    void script(const std::string& name, const std::string& body, bool executable = true) {
        test_support::write_file(dir_ / name, "#!/bin/sh\n" + body);
        fs::permissions(dir_ / name,
                        executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }

    test_support::scratch_dir scratch_{"console_procs"};
    fs::path dir_ = scratch_.path();
    fs::path old_;
};

TEST_F(Processes, ExitStatusAndSignal) {
    struct {
        std::vector<std::string> argv;
        int status;
        int signal;
    } cases[] = {
        {{"sh", "-c", "exit 0"}, 0, 0},
        {{"sh", "-c", "exit 3"}, 3, 0},
        {{"sh", "-c", "exit 255"}, 255, 0},
        {{"sh", "-c", "kill -TERM $$"}, 0, 15},
        {{"sh", "-c", "kill -KILL $$"}, 0, 9},
    };
    for (const auto& c : cases) {
        const plat_exit e = plat_run(c.argv, false);
        EXPECT_TRUE(e.started) << c.argv[2];
        EXPECT_EQ(e.status, c.status) << c.argv[2];
        EXPECT_EQ(e.signal, c.signal) << c.argv[2];
    }
}

TEST_F(Processes, AnIgnoredChildSignalDoesNotLoseTheStatus) {
    struct sigaction ign {}, old {}, after {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ASSERT_EQ(sigaction(SIGCHLD, &ign, &old), 0);
    const plat_exit e = plat_run({"sh", "-c", "exit 3"}, false);
    sigaction(SIGCHLD, &old, &after);
    EXPECT_TRUE(e.started);
    EXPECT_EQ(e.status, 3);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "the tool's own disposition is put back";
}

TEST_F(Processes, TheArgumentsArePassedAsTheyAre) {
    script("args", "for a; do printf '<%s>' \"$a\"; done > got\n");
    const std::vector<std::string> argv = {"./args", "-ml", "-I\\bc\\include;..\\h", "two words",
                                           "$HOME", "*", "", "a'b\"c"};
    const plat_exit e = plat_run(argv, false);
    EXPECT_TRUE(e.started);
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(test_support::read_file(dir_ / "got"),
              "<-ml><-I\\bc\\include;..\\h><two words><$HOME><*><><a'b\"c>");
}

TEST_F(Processes, AStartFailureIsNoExitStatus) {
    script("plain", "exit 0\n", false);
    fs::create_directories(dir_ / "adir");
    for (const std::vector<std::string>& argv :
         std::vector<std::vector<std::string>>{{"no-such-program-anywhere"},
                                               {"./no-such-file"},
                                               {"./plain"},
                                               {"./adir"},
                                               {""},
                                               {}}) {
        const plat_exit e = plat_run(argv, false);
        EXPECT_FALSE(e.started) << (argv.empty() ? "(none)" : argv[0]);
    }
    // Found here first, ignoring case, but not executable.
    EXPECT_FALSE(plat_run({"PLAIN"}, true).started);
}

TEST_F(Processes, ATestProgramIsLookedForHereFirstIgnoringCase) {
    script("prog.exe", "exit 4\n");
    EXPECT_EQ(plat_run({"PROG.EXE"}, true).status, 4);
    EXPECT_FALSE(plat_run({"PROG.EXE"}, false).started) << "a command is only searched on PATH";
    script("sub/deep.exe", "exit 5\n");
    EXPECT_EQ(plat_run({"SUB/DEEP.EXE"}, true).status, 5);
    // Not here: PATH is searched.
    const plat_exit e = plat_run({"true"}, true);
    EXPECT_TRUE(e.started);
    EXPECT_EQ(e.status, 0);
}

// The state letter of a process, or "" when there is none; a process that
// has ended may wait a moment as a zombie ("Z") to be reaped.
std::string state_of(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string id, comm, state;
    in >> id >> comm >> state;
    return state;
}

TEST_F(Processes, AProgramRunsInAProcessGroupOfItsOwn) {
    // Field 5 of /proc/PID/stat is the process group.
    const plat_exit e = plat_run({"sh", "-c", "read p c s pp g rest < /proc/$$/stat; [ \"$g\" = $$ ]"}, false);
    EXPECT_TRUE(e.started);
    EXPECT_EQ(e.status, 0);
}

TEST_F(Processes, ATimeLimitEndsTheWholeGroup) {
    using clock = std::chrono::steady_clock;
    struct {
        const char* script;
        int at_most_seconds;  // the limit, the grace when SIGTERM is ignored, and some room
    } cases[] = {
        {"sleep 30 & echo $! > child; wait", 3},
        // Neither the program nor its child heeds SIGTERM: SIGKILL after the grace.
        {"trap '' TERM; sleep 30 & echo $! > child; wait", 5},
    };
    for (const auto& c : cases) {
        const auto start = clock::now();
        const plat_exit e = plat_run({"sh", "-c", c.script}, false, 1);
        const auto took = clock::now() - start;
        EXPECT_TRUE(e.started) << c.script;
        EXPECT_TRUE(e.timed_out) << c.script;
        EXPECT_NE(e.signal, 0) << c.script;
        EXPECT_GE(took, std::chrono::seconds(1)) << c.script;
        EXPECT_LT(took, std::chrono::seconds(c.at_most_seconds)) << c.script;
        const std::string child = test_support::read_file(dir_ / "child");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string state = state_of(child.substr(0, child.find('\n')));
        EXPECT_TRUE(state.empty() || state == "Z") << c.script << ": the program's child is " << state;
    }
    // Within its limit a program ends as it would.
    const plat_exit quick = plat_run({"sh", "-c", "exit 4"}, false, 5);
    EXPECT_FALSE(quick.timed_out);
    EXPECT_EQ(quick.status, 4);
}

TEST_F(Processes, SignalsAreNamed) {
    EXPECT_EQ(plat_signal_text(SIGSEGV), "Segmentation fault");
    EXPECT_EQ(plat_signal_text(SIGKILL), "Killed");
    EXPECT_EQ(plat_signal_text(SIGTERM), "Terminated");
}

}  // namespace
