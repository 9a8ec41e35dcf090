// The interrupt key on a terminal. A converter that failed waits at "Push
// any key to continue: "; Ctrl-C typed there is a key, so the converter
// deletes its outputs and ends with status 1 at once, and the terminal is
// left in its own mode. suiterun hands the terminal to the test program
// that runs: the program reads what is typed, Ctrl-C ends it (and stops the
// run before the next test), and the question reads the terminal again.
// The real tools run in a session of their own whose controlling terminal
// is a pseudo-terminal, as from a shell.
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
#include <string>
#include <thread>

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

// Starts a tool in a session of its own on the terminal, in dir.
pid_t start_on(const std::string& slave, const fs::path& dir, const char* path, const char* const* argv) {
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
    ::execv(path, const_cast<char* const*>(argv));
    ::_exit(127);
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

TEST(InterruptKey, ATestProgramHoldsTheTerminalWhileItRuns) {
    const terminal term;
    if (term.slave.empty()) GTEST_SKIP() << "no pseudo-terminals here";
    test_support::scratch_dir scratch("interrupt_key_suite");
    const fs::path dir = scratch.path();
    // The stand-in compiler makes the source, a shell script, the program.
    test_support::write_file(dir / "bcc", "#!/bin/sh\n: > \"${5%.*}.obj\"\n"
                                          "{ echo '#!/bin/sh'; cat \"$5\"; } > \"${5%.*}.exe\"\n"
                                          "chmod +x \"${5%.*}.exe\"\n");
    fs::permissions(dir / "bcc", fs::perms::owner_all);
    test_support::write_file(dir / "a.c", "echo 'A asks' >&2\nread answer\necho \"A got $answer\" >&2\n");
    test_support::write_file(dir / "b.c", "echo 'B runs' >&2\nexec sleep 30\n");
    test_support::write_file(dir / "c.c", "echo 'C runs' >&2\n");

    const std::string cc = (dir / "bcc").string();
    const char* const argv[] = {"suiterun", cc.c_str(), "l", "-", "*.C", nullptr};
    const pid_t pid = start_on(term.slave, dir, SUITERUN_PATH, argv);
    ASSERT_GE(pid, 0);
    std::string seen;
    const auto wait_for = [&](const char* text) {
        EXPECT_TRUE(read_until(term.master, seen, text, std::chrono::seconds(20)))
            << "no \"" << text << "\"; the terminal showed:\n" << seen;
    };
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

}  // namespace

namespace {

TEST(InterruptKey, AnUnattendedRunKeepsTheTerminalToItself) {
    const terminal term;
    if (term.slave.empty()) GTEST_SKIP() << "no pseudo-terminals here";
    test_support::scratch_dir scratch("interrupt_key_unattended");
    const fs::path dir = scratch.path();
    test_support::write_file(dir / "bcc", "#!/bin/sh\n: > \"${5%.*}.obj\"\n"
                                          "{ echo '#!/bin/sh'; cat \"$5\"; } > \"${5%.*}.exe\"\n"
                                          "chmod +x \"${5%.*}.exe\"\n");
    fs::permissions(dir / "bcc", fs::perms::owner_all);
    // The program changes the terminal's mode from the background of it, and
    // finds no terminal on its standard input.
    test_support::write_file(dir / "a.c", "stty -F /dev/tty raw -echo || exit 5\n"
                                          "if test -t 0; then echo 'A has the terminal' >&2; fi\n"
                                          "echo 'A done' >&2\n");
    const std::string cc = (dir / "bcc").string();
    const char* const argv[] = {"suiterun", "--keep-going", cc.c_str(), "l", "-", "a.c", nullptr};
    const pid_t pid = start_on(term.slave, dir, SUITERUN_PATH, argv);
    ASSERT_GE(pid, 0);
    std::string seen;
    EXPECT_TRUE(read_until(term.master, seen, "1 passed, 0 failed, 0 skipped", std::chrono::seconds(20)))
        << "the terminal showed:\n" << seen;
    const int status = wait_status(pid, std::chrono::seconds(10));
    ASSERT_NE(status, -1) << "suiterun did not end; the terminal showed:\n" << seen;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << seen;
    EXPECT_EQ(seen.find("A has the terminal"), std::string::npos);
    EXPECT_NE(seen.find("A done"), std::string::npos);
    const int t = ::open(term.slave.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(t, 0);
    termios mode{};
    ASSERT_EQ(::tcgetattr(t, &mode), 0);
    EXPECT_NE(mode.c_lflag & ICANON, 0u) << "the program's mode was left";
    EXPECT_NE(mode.c_lflag & ECHO, 0u);
    ::close(t);
}

}  // namespace
