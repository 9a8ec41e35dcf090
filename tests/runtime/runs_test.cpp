// The console writes runs of plain text at once and scrolls with a block
// move. Both must do exactly what the character-by-character rules do: the
// same screen bytes (attributes untouched), the same cursor fields, the same
// text on standard error and the same guard hook calls. Each case is checked
// against the rules themselves: vid_out byte by byte for text, and a plain
// cell-by-cell scroll written here.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace console_test {
namespace {

std::string hook_log;
std::int16_t hook_before() {
    hook_log += 'b';
    return 0;
}
std::int16_t hook_after() {
    hook_log += 'a';
    return 0;
}

struct State {
    std::vector<std::uint8_t> screen;
    std::string transcript, hooks;
    std::int16_t row, col, top, left, height, width;
    std::uint16_t offset;
    std::pair<int, int> cursor;
};

State capture() {
    return {std::vector<std::uint8_t>(plat_screen(), plat_screen() + plat_screen_bytes),
            plat_test_transcript(),
            hook_log,
            vid_row,
            vid_col,
            vid_top,
            vid_left,
            vid_height,
            vid_width,
            vid_offset,
            hw_cursor()};
}

void expect_same(const State& got, const State& want, const std::string& what) {
    EXPECT_TRUE(got.screen == want.screen) << what;
    EXPECT_EQ(got.transcript, want.transcript) << what;
    EXPECT_EQ(got.hooks, want.hooks) << what;
    EXPECT_EQ(got.row, want.row) << what;
    EXPECT_EQ(got.col, want.col) << what;
    EXPECT_EQ(got.offset, want.offset) << what;
    EXPECT_EQ(got.cursor, want.cursor) << what;
}

// Which windows a case may get: any, or one as wide as the screen (whose
// rows lie end to end, which the block scroll moves at once), perhaps of
// the whole screen.
enum class window_kind { any, full_width, full_screen };

// A screen of assorted characters and attributes, a window (sometimes set
// without checks, so that the cursor stands outside it), a cursor and
// perhaps a guarded cell, all from the seed.
void arrange(std::mt19937& rng, bool tty, window_kind kind = window_kind::any) {
    plat_test_reset();
    vid_init();
    plat_test_set_tty(tty);
    hook_log.clear();
    for (int i = 0; i < plat_screen_bytes; ++i) plat_screen()[i] = static_cast<std::uint8_t>(rng());
    const auto pick = [&](int lo, int hi) { return static_cast<std::int16_t>(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1))); };
    std::int16_t top = pick(1, plat_rows), bottom = pick(top, plat_rows);
    std::int16_t left = pick(1, plat_cols), right = pick(left, plat_cols);
    if (kind != window_kind::any) {
        left = 1;
        right = plat_cols;
    }
    if (kind == window_kind::full_screen) {
        top = 1;
        bottom = plat_rows;
    }
    vid_setwin(top, bottom, left, right);
    vid_goto(pick(1, vid_height), pick(1, vid_width));
    if (kind == window_kind::any && rng() % 5 == 0) {
        // Shrunk without checks: the cursor may now stand past the window.
        vid_setwin_raw(top, bottom, left, static_cast<std::int16_t>(std::max<int>(left, right - pick(0, 10))));
    }
    if (rng() % 2 == 0) {
        vid_grow = static_cast<std::int16_t>(vid_top + pick(0, vid_height - 1));
        vid_gcol = static_cast<std::int16_t>(vid_left + pick(0, vid_width - 1));
        vid_gbefore = hook_before;
        vid_gafter = hook_after;
    }
    plat_test_transcript().clear();
}

std::string random_text(std::mt19937& rng) {
    std::string s;
    const int n = static_cast<int>(rng() % 400);
    for (int i = 0; i < n; ++i) {
        const unsigned k = rng() % 20;
        std::uint8_t b;
        if (k == 0) b = static_cast<std::uint8_t>(8 + rng() % 6);  // BS LF VT FF CR, and TAB
        else if (k == 1) b = static_cast<std::uint8_t>(1 + rng() % 255);
        else b = static_cast<std::uint8_t>('a' + rng() % 26);
        s += static_cast<char>(b);
    }
    return s;
}

TEST_F(Console, TextRunsDoWhatTheCharacterRulesDo) {
    std::mt19937 rng(7);
    for (int c = 0; c < 3000; ++c) {
        const bool tty = c % 3 == 0;
        const std::string text = random_text(rng);
        std::mt19937 again = rng;
        arrange(rng, tty);
        vid_puts(text.c_str());
        const State got = capture();

        arrange(again, tty);
        for (const char ch : text) vid_out(static_cast<std::uint8_t>(ch));
        vid_curupd();
        const State want = capture();
        expect_same(got, want, "case " + std::to_string(c));
        if (::testing::Test::HasFailure()) return;
    }
}

// The scroll as the rules state it, one character byte at a time.
void scroll_by_cells(int top, int bottom, int left, int right, int count) {
    const int rows = bottom - top + 1;
    if (count > rows) count = rows;
    const int first_row = vid_top + top - 1, first_col = vid_left + left - 1;
    const int cols = right - left + 1;
    const bool guarded = vid_grow >= first_row && vid_grow <= vid_top + bottom - 1 &&
                         vid_gcol >= first_col && vid_gcol <= vid_left + right - 1;
    if (guarded) vid_gbefore();
    std::uint8_t* s = plat_screen();
    for (int r = 0; r < rows - count; ++r)
        for (int k = 0; k < cols; ++k)
            s[(first_row + r) * plat_rowbytes + (first_col + k) * 2] =
                s[(first_row + r + count) * plat_rowbytes + (first_col + k) * 2];
    for (int r = rows - count; r < rows; ++r)
        for (int k = 0; k < cols; ++k) s[(first_row + r) * plat_rowbytes + (first_col + k) * 2] = 0;
    if (guarded) vid_gafter();
}

TEST_F(Console, BlockScrollDoesWhatTheCellRulesDo) {
    std::mt19937 rng(11);
    for (int c = 0; c < 3000; ++c) {
        // Half the cases scroll rows of the whole screen width, some of them
        // the whole screen.
        const window_kind kind = c % 4 == 1   ? window_kind::full_width
                                 : c % 4 == 3 ? window_kind::full_screen
                                              : window_kind::any;
        std::mt19937 again = rng;
        arrange(rng, false, kind);
        const auto pick = [&](int lo, int hi) { return static_cast<std::int16_t>(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1))); };
        std::int16_t top = pick(1, vid_height), bottom = pick(top, vid_height);
        std::int16_t left = pick(1, vid_width), right = pick(left, vid_width);
        const std::int16_t count = pick(0, 30);
        if (kind != window_kind::any) {
            left = 1;
            right = vid_width;
        }
        if (kind == window_kind::full_screen && c % 8 == 3) {
            top = 1;
            bottom = vid_height;
        }
        vid_scroll(top, bottom, left, right, count);
        const State got = capture();

        arrange(again, false, kind);
        scroll_by_cells(top, bottom, left, right, count);
        const State want = capture();
        expect_same(got, want, "case " + std::to_string(c));
        if (::testing::Test::HasFailure()) return;
    }
}

// The console defers the scrolling of whole rows while it lists lines, and
// the screen shows the deferred rows whenever it is read. A random run of
// operations (text with many line ends, scrolls of any rectangle, new
// windows, cells written from outside as the windows write them) must leave
// the same screen whether it is read after every operation, which applies
// each scroll at once, or only at the end.
TEST_F(Console, DeferredScrollsShowExactlyWhenTheScreenIsRead) {
    const auto run = [](std::uint32_t seed, bool read_each) {
        std::mt19937 rng(seed);
        arrange(rng, false, rng() % 2 ? window_kind::full_width : window_kind::any);
        const auto pick = [&](int lo, int hi) { return static_cast<std::int16_t>(lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1))); };
        for (int op = 0; op < 60; ++op) {
            switch (rng() % 8) {
            case 0: {  // another window, as wide as the screen or not
                const std::int16_t top = pick(1, plat_rows), bottom = pick(top, plat_rows);
                const bool whole = rng() % 2 == 0;
                const std::int16_t left = whole ? 1 : pick(1, plat_cols);
                vid_setwin(top, bottom, left, whole ? static_cast<std::int16_t>(plat_cols) : pick(left, plat_cols));
                break;
            }
            case 1:
                vid_scroll(pick(1, vid_height), pick(1, vid_height), pick(1, vid_width), pick(1, vid_width), pick(-1, 30));
                break;
            case 2: {  // a cell written from outside the console
                std::uint8_t* const cells = vid_screen;
                const int at = pick(0, plat_screen_bytes - 1);
                cells[at] = static_cast<std::uint8_t>(rng());
                break;
            }
            default: {  // lines, most of them short
                std::string text;
                const int lines = pick(1, 40);
                for (int l = 0; l < lines; ++l) text += std::string(static_cast<std::size_t>(pick(0, 90)), static_cast<char>('a' + l % 26)) + "\r\n";
                vid_puts(rng() % 4 ? text.c_str() : random_text(rng).c_str());
                break;
            }
            }
            if (read_each) (void)plat_screen();
        }
        return capture();
    };
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        const State lazy = run(seed, false);
        const State eager = run(seed, true);
        expect_same(lazy, eager, "seed " + std::to_string(seed));
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace console_test
