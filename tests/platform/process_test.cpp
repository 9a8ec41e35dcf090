// The platform's child processes: the argument vector reaches the program
// unchanged and without a shell, a start failure is told apart from a
// failing program, a signal is reported and named, a test program is looked
// for in the current directory first, each program runs in a process group
// of its own, a time limit or the interrupt flag ends that whole group (with
// a pidfd and without one), a stop at the terminal is passed on, and what a
// program leaves behind, in its group or escaped from it, ends with it.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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
        const plat_exit e = plat_run(c.argv);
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
    const plat_exit e = plat_run({"sh", "-c", "exit 3"});
    sigaction(SIGCHLD, &old, &after);
    EXPECT_TRUE(e.started);
    EXPECT_EQ(e.status, 3);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "the tool's own disposition is put back";
}

TEST_F(Processes, TheArgumentsArePassedAsTheyAre) {
    script("args", "for a; do printf '<%s>' \"$a\"; done > got\n");
    const std::vector<std::string> argv = {"./args", "-ml", "-I\\bc\\include;..\\h", "two words",
                                           "$HOME", "*", "", "a'b\"c"};
    const plat_exit e = plat_run(argv);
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
        const plat_exit e = plat_run(argv);
        EXPECT_FALSE(e.started) << (argv.empty() ? "(none)" : argv[0]);
    }
    // Found here first, ignoring case, but not executable.
    EXPECT_FALSE(plat_run({"PLAIN"}, {.here_first = true}).started);
}

TEST_F(Processes, ATestProgramIsLookedForHereFirstIgnoringCase) {
    script("prog.exe", "exit 4\n");
    EXPECT_EQ(plat_run({"PROG.EXE"}, {.here_first = true}).status, 4);
    EXPECT_FALSE(plat_run({"PROG.EXE"}).started) << "a command is only searched on PATH";
    script("sub/deep.exe", "exit 5\n");
    EXPECT_EQ(plat_run({"SUB/DEEP.EXE"}, {.here_first = true}).status, 5);
    // Not here: PATH is searched.
    const plat_exit e = plat_run({"true"}, {.here_first = true});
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
    const plat_exit e = plat_run({"sh", "-c", "read p c s pp g rest < /proc/$$/stat; [ \"$g\" = $$ ]"});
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
        const plat_exit e = plat_run({"sh", "-c", c.script}, {.limit_seconds = 1});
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
    const plat_exit quick = plat_run({"sh", "-c", "exit 4"}, {.limit_seconds = 5});
    EXPECT_FALSE(quick.timed_out);
    EXPECT_EQ(quick.status, 4);
}

// Runs body in a child process (which may change process-wide state) and
// answers its exit status, or 128 + the signal that ended it, or -1 when it
// did not end within the limit (it is then killed).
template <class Body>
int in_child(Body body, std::chrono::seconds limit = std::chrono::seconds(30)) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        plat_test_reset();
        ::_exit(body());
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// As before Linux 5.3: pidfd_open answers ENOSYS, for this process and what
// it starts. False where the filter cannot be put in.
bool without_pidfd() {
#ifdef __NR_pidfd_open
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog prog{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) != 0)
        return false;
    return ::syscall(__NR_pidfd_open, ::getpid(), 0) < 0 && errno == ENOSYS;
#else
    return true;
#endif
}

volatile std::sig_atomic_t interrupt_flag = 0;

// The ends a wait must see, with a pidfd or (pidfd_open refused) by
// looking every few milliseconds: an exit with and without a limit, a
// limit, and the interrupt flag, set by the break handler when the program
// sends the tool SIGINT, which the program's group then gets too (SIGKILL
// after the grace when it ignores it).
int the_ends_of_a_wait() {
    using clock = std::chrono::steady_clock;
    plat_break_install(&interrupt_flag);
    int step = 10;
    auto took = [](clock::time_point since) { return clock::now() - since; };
    if (plat_run({"sh", "-c", "exit 4"}).status != 4) return step;
    if (plat_run({"sh", "-c", "exit 5"}, {.limit_seconds = 5}).status != 5) return step + 1;
    auto start = clock::now();
    plat_exit e = plat_run({"sleep", "30"}, {.limit_seconds = 1});
    if (!e.timed_out || e.signal != SIGTERM || took(start) > std::chrono::seconds(3)) return step + 2;
    for (const char* script : {"kill -INT $PPID; exec sleep 30", "trap '' INT; kill -INT $PPID; sleep 30"}) {
        step += 10;
        interrupt_flag = 0;
        start = clock::now();
        e = plat_run({"sh", "-c", script}, {.interrupt = &interrupt_flag});
        if (!e.interrupted || interrupt_flag != 1) return step;
        if (e.signal != (script[0] == 'k' ? SIGINT : SIGKILL)) return step + 1;
        if (took(start) > std::chrono::seconds(script[0] == 'k' ? 2 : 4)) return step + 2;
    }
    // Without the flag a break only sets it: the program runs to its end.
    interrupt_flag = 0;
    e = plat_run({"sh", "-c", "kill -INT $PPID; sleep 0.2; exit 6"});
    if (e.interrupted || e.status != 6 || interrupt_flag != 1) return 40;
    plat_break_restore();
    return 0;
}

TEST_F(Processes, AWaitEndsAtTheProgramsEndTheLimitOrTheInterrupt) {
    EXPECT_EQ(in_child(the_ends_of_a_wait), 0) << "with a pidfd";
    EXPECT_EQ(in_child([] { return without_pidfd() ? the_ends_of_a_wait() : 99; }), 0) << "without a pidfd";
}

// The tool on a terminal of its own: a program that stops there (as by
// Ctrl-Z) has the stop passed on and is continued, and its end is then seen,
// with and without a limit (the wait sleeps on the pidfd and must wake for
// the stop as well).
TEST_F(Processes, AProgramThatStopsAtTheTerminalGoesOnAfterwards) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminals here";
    const std::string slave = ::ptsname(master);
    const int status = in_child([&] {
        ::setsid();
        const int t = ::open(slave.c_str(), O_RDWR);
        if (t < 0 || ::dup2(t, 0) < 0) return 9;
        for (const int limit : {0, 30}) {
            const plat_exit e = plat_run({"sh", "-c", "kill -TSTP $$; exit 7"}, {.limit_seconds = limit});
            if (e.status != 7 || e.timed_out) return 10 + limit;
        }
        return 0;
    });
    ::close(master);
    EXPECT_EQ(status, 0);
}

// Whether the process whose id the file holds is gone (or ended, waiting to
// be reaped).
bool gone(const fs::path& pid_file) {
    const std::string pid = test_support::read_file(pid_file);
    if (pid.empty() || pid.back() != '\n') throw std::runtime_error("no process id in " + pid_file.string());
    const std::string state = state_of(pid.substr(0, pid.size() - 1));
    return state.empty() || state == "Z";
}

// What a program leaves behind ends before plat_run returns: a child in its
// group, and, once the tool reaps its descendants, one that escaped with
// setsid and a second fork; and so they do when the tool is killed.
TEST_F(Processes, WhatAProgramLeavesEndsWithIt) {
    const std::string lingering = "sleep 30 & echo $! > lingering";
    const std::string escaped = "setsid sh -c 'sleep 30 & echo $! > escaped' </dev/null; sleep 0.2";
    const std::string left = lingering + "; " + escaped;
    EXPECT_EQ(in_child([&] {
                  const auto start = std::chrono::steady_clock::now();
                  if (plat_run({"sh", "-c", left}).status != 0) return 1;
                  // Killed, but not the tool's to wait for: it ends a moment later.
                  for (int i = 0; i < 200 && !gone("lingering"); ++i)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
                  if (!gone("lingering")) return 2;
                  const bool escaped_lives = !gone("escaped");
                  ::kill(std::stoi(test_support::read_file("escaped")), SIGKILL);
                  if (!escaped_lives) return 3;  // without the reaper it lives on
                  if (!plat_reap_descendants()) return 4;
                  if (plat_run({"sh", "-c", left}, {.limit_seconds = 10}).status != 0) return 5;
                  if (!gone("lingering") || !gone("escaped")) return 6;
                  // Within its time limit, a program's leftovers go too.
                  if (!plat_run({"sh", "-c", left + "; sleep 30"}, {.limit_seconds = 1}).timed_out) return 7;
                  if (!gone("lingering") || !gone("escaped")) return 8;
                  return std::chrono::steady_clock::now() - start < std::chrono::seconds(5) ? 0 : 9;
              }),
              0);
    // Killed while the program runs: its group and what came to the tool end
    // before the tool does.
    EXPECT_EQ(in_child([&] {
                  plat_signal_install();
                  plat_reap_descendants();
                  plat_run({"sh", "-c", left + "; kill -TERM $PPID; sleep 30"});
                  return 1;
              }),
              128 + SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(gone(dir_ / "lingering"));
    EXPECT_TRUE(gone(dir_ / "escaped"));
}

TEST_F(Processes, SignalsAreNamed) {
    EXPECT_EQ(plat_signal_text(SIGSEGV), "Segmentation fault");
    EXPECT_EQ(plat_signal_text(SIGKILL), "Killed");
    EXPECT_EQ(plat_signal_text(SIGTERM), "Terminated");
}

}  // namespace
