// The console's rendering on standard error takes no memory while a tool
// runs: its buffers are fixed, so a report about running out of memory is
// always shown. Every allocation of the process is counted here while the
// console writes long lines of every kind to the real stderr (pointed at
// /dev/null for the test).
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plat.h"
#include "plat_seam.h"
#include "plat_test.h"
#include "runtime.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// The blocks come from malloc, so they go back to free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(Rendering, TakesNoMemoryWhileTheToolRuns) {
    plat_test_reset();
    vid_init();
    plat_hooks.transcript = nullptr;  // the real stderr
    const int saved = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(saved, 0);
    ASSERT_GE(null, 0);
    ::dup2(null, 2);
    // The texts are made before the count starts.
    std::string utf8;
    while (utf8.size() < 200000) utf8 += "gcc \xe2\x80\x98quotes\xe2\x80\x99 \xf0\x9f\x98\x80 ";
    const std::string old(150000, '\xb3');
    std::string controls;
    for (int b = 1; b < 256; ++b)
        if (b != 8 && b != 10 && b != 11 && b != 12 && b != 13) controls += static_cast<char>(b);
    for (const bool tty : {false, true}) {
        plat_render_set_tty(tty);
        counting = true;
        for (int i = 0; i < 3; ++i) {
            vid_putline(utf8.c_str());
            vid_putline(old.c_str());
            vid_puts(controls.c_str());
            vid_puts("\rWorking...\x08\x0b\x0c\r");
            plat_flush();
            vid_nl();
        }
        counting = false;
        plat_flush();
    }
    ::dup2(saved, 2);
    ::close(saved);
    ::close(null);
    EXPECT_EQ(allocations.load(), 0);
    state_reset();
}

}  // namespace
