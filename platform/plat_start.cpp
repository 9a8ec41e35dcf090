// Start-up of the Linux layer, its exit-path duties, memory fault injection
// and the reset of the test seam.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_test.h"

bool plat_testing = false;

namespace {

bool started = false;
int alloc_countdown = 0;
int alloc_calls = 0;

void at_exit() {
    plat_keyboard_atexit();
    plat_flush();
}

// A closed standard descriptor is pointed at /dev/null, so that a file
// opened later cannot land on it and be taken for the console or the keys.
void ensure_open(int fd) {
    if (::fcntl(fd, F_GETFD) != -1) return;
    int h = ::open("/dev/null", O_RDWR);
    if (h < 0) return;
    if (h != fd) {
        ::dup2(h, fd);
        ::close(h);
    }
}

}  // namespace

void plat_start() {
    if (started) return;
    started = true;
    for (int fd = 0; fd <= 2; ++fd) ensure_open(fd);
    if (!plat_testing) plat_render_set_tty(::isatty(2) == 1);
    std::atexit(at_exit);
}

bool plat_alloc_fault() {
    ++alloc_calls;
    if (alloc_countdown > 0 && --alloc_countdown == 0) return true;
    return false;
}

void plat_memory_test_reset() {
    alloc_countdown = 0;
    alloc_calls = 0;
}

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
