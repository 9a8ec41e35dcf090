// The interrupt key at a key wait on a terminal: a converter that failed
// waits at "Push any key to continue: "; Ctrl-C typed there is a key, so the
// converter deletes its outputs and ends with status 1 at once, and the
// terminal is left in its own mode. The real recgen runs in a session of
// its own whose controlling terminal is a pseudo-terminal, as from a shell.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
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
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slave = ::ptsname(master);

    test_support::scratch_dir scratch("interrupt_key");
    const fs::path dir = scratch.path();
    test_support::write_file(dir / "cust.d", "name typ=ST20\n");

    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // A session of its own, whose controlling terminal is the slave:
        // keys, the interrupt character and the prompt all go through it.
        ::setsid();
        const int t = ::open(slave.c_str(), O_RDWR);
        if (t < 0 || ::chdir(dir.c_str()) != 0) ::_exit(126);
        ::dup2(t, 0);
        ::dup2(t, 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(RECGEN_PATH, "recgen", "cust", static_cast<char*>(nullptr));
        ::_exit(127);
    }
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
    ::close(master);
}

}  // namespace
