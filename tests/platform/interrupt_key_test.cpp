// The interrupt key on a terminal. A converter that failed waits at "Push
// any key to continue: "; Ctrl-C typed there is a key, so the converter
// deletes its outputs and ends with status 1 at once, and the terminal is
// left in its own mode. suiterun hands the terminal to the test program
// that runs: the program reads what is typed, Ctrl-C ends it (and stops the
// run before the next test, or at once with --keep-going, with the counts),
// and the question reads the terminal again. Under a driver that shares its
// process group the program runs in the background instead, and Ctrl-C
// reaches suiterun, which ends the program and the run; from the background
// the terminal's mode is still put back after each program. The real tools
// run in a session of their own whose controlling terminal is a
// pseudo-terminal, as from a shell.
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Reads what the terminal shows until text appears or the time is up.
bool read_until(int master, std::string& seen, const std::string& text, std::chrono::seconds limit) {
    const auto deadline = steady_clock::now() + limit;
    while (seen.find(text) == std::string::npos) {
        if (steady_clock::now() > deadline) return false;
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char buf[512];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// How the tool runs on the terminal: as a job of its own (the leader of its
// process group, as a shell starts it), under a driver that leads the group
// and ignores the interrupt key (a test runner, make, a script), or in the
// background of the terminal.
enum class job { own, under_driver, background };

// Starts a tool in a session of its own on the terminal, in dir.
pid_t start_on(const std::string& slave, const fs::path& dir, const char* path, const char* const* argv,
               job how = job::own) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // A session of its own, whose controlling terminal is the slave: keys,
    // the interrupt character and the console all go through it.
    ::setsid();
    const int t = ::open(slave.c_str(), O_RDWR);
    if (t < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::dup2(t, 0);
    ::dup2(t, 2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    if (how == job::own) {
        ::execv(path, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    const pid_t tool = ::fork();
    if (tool == 0) {
        if (how == job::background) ::setpgid(0, 0);
        ::execv(path, const_cast<char* const*>(argv));
        ::_exit(127);
    }
    if (how == job::background) ::setpgid(tool, tool);
    ::signal(SIGINT, SIG_IGN);
    int status = 0;
    while (::waitpid(tool, &status, 0) < 0 && errno == EINTR) {
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

// The terminal's mode is its normal one: lines, echo, signal keys.
void expect_normal_mode(const std::string& slave) {
    const int t = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(t, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(t, &mode), 0);
    EXPECT_NE(mode.c_lflag & ICANON, 0u) << "not in lines";
    EXPECT_NE(mode.c_lflag & ECHO, 0u) << "no echo";
    EXPECT_NE(mode.c_lflag & ISIG, 0u) << "no signal keys";
    ::close(t);
}

// The stand-in compiler makes the source, a shell script, the program.
void stand_in_compiler(const fs::path& dir) {
    test_support::write_file(dir / "bcc", "#!/bin/sh\n: > \"${5%.*}.obj\"\n"
                                          "{ echo '#!/bin/sh'; cat \"$5\"; } > \"${5%.*}.exe\"\n"
                                          "chmod +x \"${5%.*}.exe\"\n");
    fs::permissions(dir / "bcc", fs::perms::owner_all);
}

struct terminal {
    int master = -1;
    std::string slave;
    terminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
        slave = ::ptsname(master);
    }
    ~terminal() {
        if (master >= 0) ::close(master);
    }
    terminal(const terminal&) = delete;
    terminal& operator=(const terminal&) = delete;
    void type(const char* keys) const { ASSERT_EQ(::write(master, keys, std::strlen(keys)), static_cast<ssize_t>(std::strlen(keys))); }
};

// Waits for the child; -1 when it did not end in time (it is then killed).
int wait_status(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return status;
}

TEST(InterruptKey, CtrlCAtThePromptEndsAConverterWithNoOutputs) {
    const terminal term;
    if (term.slave.empty()) GTEST_SKIP() << "no pseudo-terminals here";
    const int master = term.master;
    const std::string& slave = term.slave;

    test_support::scratch_dir scratch("interrupt_key");
    const fs::path dir = scratch.path();
    test_support::write_file(dir / "cust.d", "name typ=ST20\n");

    const char* const argv[] = {"recgen", "cust", nullptr};
    const pid_t pid = start_on(slave, dir, RECGEN_PATH, argv);
    ASSERT_GE(pid, 0);
    std::string seen;
    const bool prompted = read_until(master, seen, "Push any key to continue: ", std::chrono::seconds(20));
    EXPECT_TRUE(prompted) << "the terminal showed:\n" << seen;
    // The prompt is out before the wait takes the terminal into its own
    // mode; Ctrl-C is typed once it has, as a person at the prompt would.
    {
        const int t = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(t, 0);
        termios mode{};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::tcgetattr(t, &mode) == 0 && (mode.c_lflag & ICANON) != 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(t);
    }
    // Ctrl-C as the terminal's interrupt character.
    ASSERT_EQ(::write(master, "\x03", 1), 1);
    const int status = wait_status(pid, std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "recgen kept waiting after Ctrl-C";
    EXPECT_TRUE(WIFEXITED(status)) << "ended by a signal instead of as a key: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);

    // Nothing but the definition is left.
    std::string left;
    for (const auto& e : fs::directory_iterator(dir)) left += e.path().filename().string() + " ";
    EXPECT_EQ(left, "cust.d ");

    // The terminal is in its normal mode again: lines, echo, signal keys.
    const int t = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(t, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(t, &mode), 0);
    EXPECT_NE(mode.c_lflag & ICANON, 0u);
    EXPECT_NE(mode.c_lflag & ECHO, 0u);
    EXPECT_NE(mode.c_lflag & ISIG, 0u);
    EXPECT_EQ(mode.c_cc[VINTR], 3);
    ::close(t);
}

// A suite on the terminal: the stand-in compiler in a scratch directory,
// suiterun started there on sources the test writes, and what the terminal
// has shown so far.
class InterruptKeySuite : public ::testing::Test {
protected:
    void SetUp() override {
        if (term.slave.empty()) GTEST_SKIP() << "no pseudo-terminals here";
        stand_in_compiler(dir);
    }
    void source(const char* name, const char* text) const { test_support::write_file(dir / name, text); }
    // Starts suiterun OPTIONS... <stand-in compiler> l - SOURCES.
    void start(std::initializer_list<const char*> options, const char* sources, job how = job::own) {
        std::vector<const char*> argv{"suiterun"};
        argv.insert(argv.end(), options);
        argv.insert(argv.end(), {cc.c_str(), "l", "-", sources, nullptr});
        pid = start_on(term.slave, dir, SUITERUN_PATH, argv.data(), how);
        ASSERT_GE(pid, 0);
    }
    void wait_for(const char* text, std::chrono::seconds limit = std::chrono::seconds(20)) {
        EXPECT_TRUE(read_until(term.master, seen, text, limit)) << "no \"" << text << "\"; the terminal showed:\n"
                                                                << seen;
    }
    const terminal term;
    const test_support::scratch_dir scratch{"interrupt_key_suite"};
    const fs::path dir = scratch.path();
    const std::string cc = (dir / "bcc").string();
    std::string seen;
    pid_t pid = -1;
};

TEST_F(InterruptKeySuite, ATestProgramHoldsTheTerminalWhileItRuns) {
    source("a.c", "echo 'A asks' >&2\nread answer\necho \"A got $answer\" >&2\n");
    source("b.c", "echo 'B runs' >&2\nexec sleep 30\n");
    source("c.c", "echo 'C runs' >&2\n");
    start({}, "*.C");
    wait_for("A asks");
    term.type("hello\n");
    wait_for("A got hello");
    wait_for("B runs");
    term.type("\x03");  // reaches the program, which holds the terminal
    wait_for("% Test process ended by signal 2 (Interrupt)");
    wait_for("Do you wish to test more programs (Y/N)? ");
    term.type("y");
    // The interrupt key stops the run before the next test.
    wait_for("? Operator requested abort");
    // The stop drops a key typed ahead, then waits for one: two keys end it
    // whenever they come.
    term.type("xx");
    const int status = wait_status(pid, std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "suiterun did not end; the terminal showed:\n" << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(seen.find("C runs"), std::string::npos);
}

// With --keep-going as a job of its own the program holds the terminal too:
// it reads what is typed, and Ctrl-C ends it and then the run, with the
// counts of what ran.
TEST_F(InterruptKeySuite, CtrlCEndsAKeepGoingRunWithItsCounts) {
    source("a.c", "echo 'A asks' >&2\nread answer\necho \"A got $answer\" >&2\n");
    source("b.c", "stty -icanon -echo\necho 'B runs' >&2\nexec sleep 30\n");
    source("c.c", "echo 'C runs' >&2\n");
    start({"-k"}, "*.C");
    wait_for("A asks");
    term.type("hello\n");
    wait_for("A got hello");
    wait_for("B runs");
    term.type("\x03");
    wait_for("% Test process ended by signal 2 (Interrupt)");
    wait_for("? Test process generated error status return");
    wait_for("? Operator requested abort");
    wait_for("1 passed, 1 failed, 0 skipped");
    const int status = wait_status(pid, std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "suiterun did not end; the terminal showed:\n" << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << seen;
    EXPECT_EQ(seen.find("C runs"), std::string::npos);
    expect_normal_mode(term.slave);
    EXPECT_FALSE(fs::exists(dir / "b.exe")) << "the interrupted test's files are deleted";
}

// Under a driver that shares its process group (CTest, make -j, a script)
// the tool keeps the terminal to the driver: the program runs in the
// background of it, changes its mode from there and finds no terminal on
// its standard input. Ctrl-C reaches the tool itself, which ends the
// program that runs and then the run.
TEST_F(InterruptKeySuite, UnderADriverAKeepGoingRunLeavesTheTerminalToIt) {
    source("a.c", "stty -F /dev/tty raw -echo || exit 5\n"
                  "if test -t 0; then echo 'A has the terminal' >&2; fi\n"
                  "echo 'A done' >&2\n");
    source("b.c", "echo 'B runs' >&2\nexec sleep 30\n");
    start({"--keep-going"}, "*.C", job::under_driver);
    wait_for("B runs");
    expect_normal_mode(term.slave);
    term.type("\x03");
    wait_for("1 passed, 1 failed, 0 skipped", std::chrono::seconds(10));
    const int status = wait_status(pid, std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "suiterun did not end; the terminal showed:\n" << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << seen;
    EXPECT_EQ(seen.find("A has the terminal"), std::string::npos);
    EXPECT_NE(seen.find("A done"), std::string::npos);
    EXPECT_NE(seen.find("% Test process ended by signal 2 (Interrupt)"), std::string::npos) << seen;
}

// In the background of the terminal (as under timeout from a script), the
// mode a crashed program left is put back all the same.
TEST_F(InterruptKeySuite, FromTheBackgroundTheModeIsPutBackAfterAProgram) {
    source("a.c", "stty -F /dev/tty raw -echo -isig || exit 5\nkill -SEGV $$\n");
    start({"-k"}, "a.c", job::background);
    wait_for("0 passed, 1 failed, 0 skipped");
    const int status = wait_status(pid, std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "suiterun did not end; the terminal showed:\n" << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << seen;
    EXPECT_NE(seen.find("ended by signal 11"), std::string::npos) << seen;
    expect_normal_mode(term.slave);
}

}  // namespace
