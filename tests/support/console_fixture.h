// Shared pieces of the console tests: the console and the layer put back to
// their start state, and readers for the in-memory screen.
#pragma once

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "plat.h"
#include "plat_test.h"
#include "runtime.h"

namespace console_test {


// Character and attribute bytes of a screen cell, 0-based absolute.
inline std::uint8_t ch(int row, int col) { return plat_screen()[row * plat_rowbytes + col * 2]; }
inline std::uint8_t attr(int row, int col) { return plat_screen()[row * plat_rowbytes + col * 2 + 1]; }
inline void set_cell(int row, int col, std::uint8_t c, std::uint8_t a) {
    plat_screen()[row * plat_rowbytes + col * 2] = c;
    plat_screen()[row * plat_rowbytes + col * 2 + 1] = a;
}

// Characters of columns [from, to) of a screen row, NUL shown as '.'.
inline std::string row_text(int row, int from = 0, int to = 80) {
    std::string s;
    for (int c = from; c < to; ++c) s += ch(row, c) ? static_cast<char>(ch(row, c)) : '.';
    return s;
}

inline std::pair<int, int> hw_cursor() {
    int r = -1, c = -1;
    plat_get_cursor(&r, &c);
    return {r, c};
}

// The invariant that ties the cursor fields together.
inline void expect_consistent() {
    EXPECT_EQ(vid_offset, (vid_top + vid_row) * 160 + (vid_left + vid_col) * 2);
    EXPECT_GE(vid_row, 0);
    EXPECT_LT(vid_row, vid_height);
    EXPECT_GE(vid_col, 0);
    EXPECT_LE(vid_col, vid_lastcol);
}

// Every console test starts on a blank colour screen with the cursor on
// the last row, as a tool does after the shell's prompt.
class Console : public ::testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        vid_init();
    }
    void TearDown() override { state_reset(); }
};

}  // namespace console_test
