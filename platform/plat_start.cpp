// Start-up of the Linux layer, its exit-path duties, and the seam's fault
// questions.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_seam.h"

plat_seam plat_hooks;

namespace {

bool started = false;

void at_exit() {
    plat_keyboard_atexit();
    plat_show_atexit();
    plat_flush();
}

// A closed standard descriptor is pointed at /dev/null, so that a file
// opened later cannot land on it and be taken for the console or the keys.
// It is opened for reading only: reading it ends at once, as a closed input
// does, and writing to it fails, as it does on a closed output, so a line
// that was meant for a closed standard output is never taken as written.
void ensure_open(int fd) {
    int h = ::open("/dev/null", O_RDONLY);
    if (h < 0) return;
    if (h != fd) {
        ::dup2(h, fd);
        ::close(h);
    }
}

// The three standard descriptors, checked in one step: poll marks a closed
// one as invalid.
void ensure_standard_open() {
    struct pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    if (::poll(fds, 3, 0) < 0) {
        for (int fd = 0; fd <= 2; ++fd)
            if (::fcntl(fd, F_GETFD) == -1) ensure_open(fd);
        return;
    }
    for (const pollfd& p : fds)
        if (p.revents & POLLNVAL) ensure_open(p.fd);
}

// A write to a pipe whose reader has gone must fail like any other write
// (the console drops it, stampline reports it) instead of ending the tool
// with a signal and a status of its own. A handler rather than SIG_IGN, so
// that a program started from a tool gets the default action back.
void catch_broken_pipe() {
    sigset_t none;
    sigemptyset(&none);
    plat_take_over(SIGPIPE, plat_nop_handler, none);
}

}  // namespace

void plat_start() {
    if (started) return;
    started = true;
    ensure_standard_open();
    catch_broken_pipe();
    if (plat_hooks.transcript == nullptr) plat_render_set_tty(::isatty(2) == 1);
    std::atexit(at_exit);
}

bool plat_alloc_fault() { return plat_hooks.alloc_fault != nullptr && plat_hooks.alloc_fault(); }

bool plat_write_fault() { return plat_hooks.write_fault != nullptr && plat_hooks.write_fault(); }

const char* plat_errtext() {
    // strerror_r's GNU form answers a text that may be its own static one.
    static char text[128];
    return strerror_r(errno, text, sizeof text);
}
