// Shared pieces of the window tests: the console, the layer and the window
// module put back to the state of a fresh program, and screen readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat.h"
#include "plat_test.h"
#include "runtime.h"
#include "win.h"

namespace win_testing {


// Character and attribute bytes of a screen cell, 0-based absolute.
inline std::uint8_t ch(int row, int col) { return plat_screen()[row * plat_rowbytes + col * 2]; }
inline std::uint8_t at(int row, int col) { return plat_screen()[row * plat_rowbytes + col * 2 + 1]; }

// Fills the whole screen with a pattern no drawing routine writes, so that
// any cell a test did not expect to change shows up.
inline void fill_screen(std::uint8_t c = 0xB1, std::uint8_t a = 0xEE) {
    for (int i = 0; i < plat_screen_bytes; i += 2) {
        plat_screen()[i] = c;
        plat_screen()[i + 1] = a;
    }
}

// Every window test starts on a blank colour screen with the cursor on the
// last row, no window system started and no class set up.
class Win : public ::testing::Test {
protected:
    void SetUp() override { start(false); }
    void TearDown() override { state_reset(); }
    void start(bool mono) {
        plat_test_reset();
        plat_test_set_mono(mono);
        vid_init();
    }
};

}  // namespace win_testing
