// Start-up of the Linux layer, its exit-path duties, memory fault injection
// and the reset of the test seam.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_test.h"

bool plat_testing = false;

namespace {

bool started = false;
int alloc_countdown = 0;
int alloc_calls = 0;
int write_countdown = 0;
int write_calls = 0;

void at_exit() {
    plat_keyboard_atexit();
    plat_flush();
}

// A closed standard descriptor is pointed at /dev/null, so that a file
// opened later cannot land on it and be taken for the console or the keys.
// It is opened for reading only: reading it ends at once, as a closed input
// does, and writing to it fails, as it does on a closed output, so a line
// that was meant for a closed standard output is never taken as written.
void ensure_open(int fd) {
    if (::fcntl(fd, F_GETFD) != -1) return;
    int h = ::open("/dev/null", O_RDONLY);
    if (h < 0) return;
    if (h != fd) {
        ::dup2(h, fd);
        ::close(h);
    }
}

extern "C" void on_broken_pipe(int) {}

// A write to a pipe whose reader has gone must fail like any other write
// (the console drops it, stampline reports it) instead of ending the tool
// with a signal and a status of its own. A handler rather than SIG_IGN, so
// that a program started from a tool gets the default action back.
void catch_broken_pipe() {
    struct sigaction old {};
    if (::sigaction(SIGPIPE, nullptr, &old) != 0) return;
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) return;
    struct sigaction sa {};
    sa.sa_handler = on_broken_pipe;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGPIPE, &sa, nullptr);
}

}  // namespace

void plat_start() {
    if (started) return;
    started = true;
    for (int fd = 0; fd <= 2; ++fd) ensure_open(fd);
    catch_broken_pipe();
    if (!plat_testing) plat_render_set_tty(::isatty(2) == 1);
    std::atexit(at_exit);
}

bool plat_alloc_fault() {
    ++alloc_calls;
    if (alloc_countdown > 0 && --alloc_countdown == 0) return true;
    return false;
}

bool plat_write_fault() {
    ++write_calls;
    if (write_countdown > 0 && --write_countdown == 0) return true;
    return false;
}

void plat_memory_test_reset() {
    alloc_countdown = 0;
    alloc_calls = 0;
    write_countdown = 0;
    write_calls = 0;
}

void plat_test_fail_write(int n) { write_countdown = n > 0 ? n : 0; }

int plat_test_write_calls() { return write_calls; }

void plat_test_fail_alloc(int n) { alloc_countdown = n > 0 ? n : 0; }

int plat_test_alloc_calls() { return alloc_calls; }

void plat_test_reset() {
    plat_testing = true;
    plat_screen_test_reset();
    plat_keyboard_test_reset();
    plat_clock_test_reset();
    plat_memory_test_reset();
}

void plat_test_transcript_at_exit() {
    // Tools end through exit(); a death test compares what the user would
    // have seen, so the dying child hands its transcript to stderr last.
    std::atexit([] {
        plat_flush();
        const std::string& t = plat_test_transcript();
        std::fwrite(t.data(), 1, t.size(), stderr);
        std::fflush(stderr);
    });
}
