// The console's rules, checked cell by cell on the in-memory screen.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace console_test {
namespace {

// Fills every row with its own letter and attribute, so that moved and
// cleared rows can be told apart.
void paint_rows() {
    // Row 0 gets 'A' with attribute 0x10, row 24 gets 'Y' with 0x28. Letter and attribute both
    // name the row, so a test can see whether they moved together or apart.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) set_cell(r, c, static_cast<std::uint8_t>('A' + r), static_cast<std::uint8_t>(0x10 + r));
}

// Two numbering schemes meet in these tests: the vid_ fields, the hardware cursor and the cell
// helpers count from 0, while the bounds and positions passed to or returned by the console calls
// count from 1 and include both ends.
TEST_F(Console, StartsAtTheHardwareCursorOnAColourScreen) {
    EXPECT_EQ(vid_screen, plat_screen());
    EXPECT_EQ(vid_colour, 1);
    EXPECT_EQ(vid_row, 24);
    EXPECT_EQ(vid_col, 0);
    // vid_offset counts bytes from the start of the screen: 160 per row, 2 per cell.
    EXPECT_EQ(vid_offset, 24 * 160);
    std::int16_t t, b, l, r;
    vid_getscr(&t, &b, &l, &r);
    EXPECT_EQ((std::vector<int>{t, b, l, r}), (std::vector<int>{1, 25, 1, 80}));
    vid_getwin(&t, &b, &l, &r);
    EXPECT_EQ((std::vector<int>{t, b, l, r}), (std::vector<int>{1, 25, 1, 80}));
}

TEST_F(Console, MonochromeAdapter) {
    plat_test_set_mono(true);
    // The adapter is switched first because vid_colour is checked after vid_init has run again;
    // the screen buffer stays the same one.
    vid_init();
    EXPECT_EQ(vid_colour, 0);
    EXPECT_EQ(vid_screen, plat_screen());
}

TEST_F(Console, InitKeepsTheWindowAndSyncsToTheCursor) {
    vid_setwin(5, 10, 20, 60);
    // A screen position, not a window one. Window rows start at 4 and columns at 19, so (7, 30)
    // becomes vid_row 3 and vid_col 11, while vid_offset still counts from the screen's corner.
    plat_set_cursor(7, 30);
    vid_init();
    EXPECT_EQ(vid_top, 4);
    EXPECT_EQ(vid_height, 6);
    EXPECT_EQ(vid_row, 3);
    EXPECT_EQ(vid_col, 11);
    EXPECT_EQ(vid_offset, 7 * 160 + 30 * 2);
}

// The 80th character itself moves the cursor to the next row; the wrap does not wait for an 81st.
// The next row stays empty, shown as '.' by row_text.
TEST_F(Console, EagerWrapAfterTheLastColumn) {
    vid_goto(1, 1);
    vid_puts(std::string(80, 'x').c_str());
    EXPECT_EQ(row_text(0), std::string(80, 'x'));
    EXPECT_EQ(vid_row, 1);
    EXPECT_EQ(vid_col, 0);
    EXPECT_EQ(hw_cursor(), std::make_pair(1, 0));
    EXPECT_EQ(row_text(1), std::string(80, '.'));
    expect_consistent();
}

TEST_F(Console, EagerWrapOnTheLastRowScrollsAtOnce) {
    paint_rows();
    vid_goto(25, 1);
    vid_puts(std::string(80, 'x').c_str());
    // Every row moved up one; the written row is now row 24; the last row
    // is empty, and the cursor waits at its start.
    EXPECT_EQ(row_text(0), std::string(80, 'B'));
    // Capital 'X' is the painted letter of row 23, now one row up; the lower-case 'x' below it is
    // the text just written.
    EXPECT_EQ(row_text(22), std::string(80, 'X'));
    EXPECT_EQ(row_text(23), std::string(80, 'x'));
    EXPECT_EQ(row_text(24), std::string(80, '.'));
    EXPECT_EQ(vid_row, 24);
    EXPECT_EQ(vid_col, 0);
    EXPECT_EQ(hw_cursor(), std::make_pair(24, 0));
    expect_consistent();
}

TEST_F(Console, CrLfOnTheLastRowScrollsOnce) {
    paint_rows();
    vid_goto(25, 10);
    // CR moves to column 1 and LF alone scrolls. 'Y', the painted last row, must end up on row 23;
    // a second scroll would have carried it to row 22.
    vid_puts("\r\n");
    EXPECT_EQ(row_text(23), std::string(80, 'Y'));
    EXPECT_EQ(row_text(24), std::string(80, '.'));
    EXPECT_EQ(vid_row, 24);
    EXPECT_EQ(vid_col, 0);
    expect_consistent();
}

TEST_F(Console, LfKeepsTheColumn) {
    vid_goto(3, 10);
    // LF goes straight down: row 3, column 10 becomes row 4, column 10, which the fields hold as 3
    // and 9.
    vid_putc(10);
    EXPECT_EQ(vid_row, 3);
    EXPECT_EQ(vid_col, 9);
    expect_consistent();
}

// The five control bytes and the glyph bytes, from a start position in the
// full-screen window (1-based), to the end position; "stored" is the byte
// expected in the start cell afterwards.
struct control_case {
    const char* name;
    int row, col;
    std::uint8_t byte;
    int end_row, end_col;
    // Compared for glyphs only. For the five control bytes the start cell must still hold '#',
    // whatever stands here.
    std::uint8_t stored;
};

TEST_F(Console, ControlBytes) {
    const control_case cases[] = {
        {"BS moves left", 5, 10, 8, 5, 9, 0},
        {"BS at column 1 does nothing", 5, 1, 8, 5, 1, 0},
        {"VT moves up", 5, 10, 11, 4, 10, 0},
        {"VT on row 1 does nothing", 1, 10, 11, 1, 10, 0},
        {"FF moves right", 5, 10, 12, 5, 11, 0},
        {"FF on the last column does nothing", 5, 80, 12, 5, 80, 0},
        {"CR goes to column 1", 5, 40, 13, 5, 1, 0},
        {"LF goes down", 5, 40, 10, 6, 40, 0},
        {"TAB is a glyph", 5, 10, 9, 5, 11, 9},
        {"BEL is a glyph", 5, 10, 7, 5, 11, 7},
        {"NUL is a glyph", 5, 10, 0, 5, 11, 0},
        {"ESC is a glyph", 5, 10, 27, 5, 11, 27},
        {"DEL is a glyph", 5, 10, 127, 5, 11, 127},
        {"a high byte is a glyph", 5, 10, 0xDB, 5, 11, 0xDB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh screen and console, so no cursor position or cell carries over
        // from the case before.
        plat_test_reset();
        vid_init();
        // A known mark in the start cell tells "not written" from "written with NUL": the NUL
        // glyph must replace '#' with 0, while BS must leave '#' in place.
        set_cell(c.row - 1, c.col - 1, '#', 0x07);
        vid_goto(static_cast<std::int16_t>(c.row), static_cast<std::int16_t>(c.col));
        vid_putc(c.byte);
        EXPECT_EQ(vid_row + 1, c.end_row);
        EXPECT_EQ(vid_col + 1, c.end_col);
        EXPECT_EQ(hw_cursor(), std::make_pair(c.end_row - 1, c.end_col - 1));
        // The control bytes are 8 and 10 to 13. TAB, 9, lies between them and is still drawn as a
        // glyph.
        const bool glyph = c.byte != 8 && c.byte != 10 && c.byte != 11 && c.byte != 12 && c.byte != 13;
        EXPECT_EQ(ch(c.row - 1, c.col - 1), glyph ? c.stored : '#') << "nothing erased or written";
        EXPECT_EQ(attr(c.row - 1, c.col - 1), 0x07) << "attribute untouched";
        expect_consistent();
    }
}

TEST_F(Console, TextTakesTheAttributesItLandsOn) {
    // Each cell's attribute equals its column number, so a changed or shifted attribute shows up
    // in the loop below.
    for (int c = 0; c < 80; ++c) set_cell(3, c, ' ', static_cast<std::uint8_t>(c));
    vid_goto(4, 1);
    vid_puts("hello");
    EXPECT_EQ(row_text(3, 0, 5), "hello");
    for (int c = 0; c < 5; ++c) EXPECT_EQ(attr(3, c), c);
}

TEST_F(Console, ScrollingMovesCharactersButNotAttributes) {
    paint_rows();
    vid_goto(25, 1);
    // LF on the last row triggers the scroll. Row r must then show the letter of row r + 1 but
    // keep its own attribute, 0x10 + r.
    vid_putc(10);
    for (int r = 0; r < 24; ++r) {
        EXPECT_EQ(row_text(r), std::string(80, static_cast<char>('A' + r + 1))) << "row " << r;
        for (int c = 0; c < 80; ++c) ASSERT_EQ(attr(r, c), 0x10 + r) << r << "," << c;
    }
    EXPECT_EQ(row_text(24), std::string(80, '.'));
    // The emptied row keeps its attributes too; clearing touches the character bytes alone.
    for (int c = 0; c < 80; ++c) ASSERT_EQ(attr(24, c), 0x10 + 24);
}

TEST_F(Console, ScrollOfARectangle) {
    paint_rows();
    // In rows counted from 0 the rectangle covers 1 to 4. With a count of 2, rows 1 and 2 take 'D'
    // and 'E' from rows 3 and 4, and those two are then cleared.
    vid_scroll(2, 5, 11, 20, 2);  // rows 2-5, columns 11-20 of the full screen
    EXPECT_EQ(row_text(0), std::string(80, 'A'));
    EXPECT_EQ(row_text(1, 10, 20), std::string(10, 'D'));
    EXPECT_EQ(row_text(2, 10, 20), std::string(10, 'E'));
    EXPECT_EQ(row_text(3, 10, 20), std::string(10, '.'));
    EXPECT_EQ(row_text(4, 10, 20), std::string(10, '.'));
    EXPECT_EQ(row_text(5), std::string(80, 'F'));
    for (int r = 1; r <= 4; ++r) {
        EXPECT_EQ(row_text(r, 0, 10), std::string(10, static_cast<char>('A' + r))) << "left of the span";
        EXPECT_EQ(row_text(r, 20, 80), std::string(60, static_cast<char>('A' + r))) << "right of the span";
        for (int c = 0; c < 80; ++c) ASSERT_EQ(attr(r, c), 0x10 + r);
    }
    EXPECT_EQ(vid_row, 24) << "the cursor does not move";
}

TEST_F(Console, ScrollCountBeyondTheRowsClearsThemAll) {
    paint_rows();
    // A count of 5 over three rows acts like 3: the rectangle is emptied, and neither the columns
    // to its right nor row 3 below lose anything.
    vid_scroll(1, 3, 1, 10, 5);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(row_text(r, 0, 10), std::string(10, '.'));
        EXPECT_EQ(row_text(r, 10, 80), std::string(70, static_cast<char>('A' + r)));
    }
    EXPECT_EQ(row_text(3), std::string(80, 'D'));
}

TEST_F(Console, ScrollCountZeroChangesNothing) {
    paint_rows();
    std::vector<std::uint8_t> before(plat_screen(), plat_screen() + plat_screen_bytes);
    vid_scroll(1, 25, 1, 80, 0);
    // Compares the whole buffer, so changed attributes would be caught as well as characters.
    EXPECT_EQ(std::memcmp(before.data(), plat_screen(), plat_screen_bytes), 0);
}

TEST_F(Console, ARawWindowPastTheScreenNeverWritesOutsideIt) {
    // vid_setwin_raw takes any bounds; what falls off the screen buffer is
    // skipped, what is on it follows the usual rules.
    paint_rows();
    vid_setwin_raw(21, 31, 1, 80);  // rows 21-31: six of them beyond the screen
    // Row 20 takes 'V' from row 21, and so on down to row 23, which takes 'Y'. Row 24 would draw
    // on row 25, past the buffer, and is cleared instead.
    vid_scroll(1, 11, 1, 80, 1);
    EXPECT_EQ(row_text(19), std::string(80, 'T'));
    EXPECT_EQ(row_text(20), std::string(80, 'V'));
    EXPECT_EQ(row_text(23), std::string(80, 'Y'));
    EXPECT_EQ(row_text(24), std::string(80, '.')) << "filled from below the screen: cleared";
    // Accepted because it lies inside the raw window, although it is row 31 of a 25-row screen.
    // 'x' fills the last column and wraps, the window scrolls, and "yz" leaves the column at 2
    // with the row still 10.
    vid_goto(11, 80);
    vid_puts("xyz");
    EXPECT_EQ(vid_row, 10);
    EXPECT_EQ(vid_col, 2);
    vid_setwin_raw(1, 25, 1, 80);
    vid_goto(1, 1);
    // Taken after the window is back to full size, so the two calls below are judged on a valid
    // window and only their own arguments can make them do nothing.
    std::vector<std::uint8_t> before(plat_screen(), plat_screen() + plat_screen_bytes);
    vid_scroll(1, 3, 1, 80, -1);  // a negative count moves nothing
    vid_scroll(3, 1, 1, 80, 1);   // nor do rectangles upside down
    EXPECT_EQ(std::memcmp(before.data(), plat_screen(), plat_screen_bytes), 0);
}

TEST_F(Console, ScrollIsRelativeToTheWindow) {
    paint_rows();
    vid_setwin(5, 10, 20, 60);
    // The window's origin is added to the rectangle: rows 1-2 become 4-5 and columns 1-3 become
    // 19-21, counted from 0. The cells at columns 18 and 22 must keep their 'E'.
    vid_scroll(1, 2, 1, 3, 1);  // screen rows 5-6, columns 20-22
    EXPECT_EQ(row_text(4, 19, 22), "FFF");
    EXPECT_EQ(row_text(5, 19, 22), "...");
    EXPECT_EQ(row_text(4, 18, 19), "E");
    EXPECT_EQ(row_text(4, 22, 23), "E");
}

TEST_F(Console, SetwinRefusals) {
    struct bounds {
        int top, bottom, left, right;
    };
    const bounds refused[] = {
        {3, 2, 1, 80}, {1, 26, 1, 80}, {0, 5, 1, 80}, {26, 26, 1, 80}, {1, 25, 0, 80},
        {1, 25, 1, 81}, {1, 25, 10, 9}, {1, 25, 81, 81}, {-1, 5, 1, 80},
    };
    // A successful vid_setwin homes the cursor, so it is parked away from the corner; a refused
    // call must leave it at (6, 8) along with the old bounds.
    vid_goto(7, 9);
    for (const auto& b : refused) {
        SCOPED_TRACE(testing::Message() << b.top << "," << b.bottom << "," << b.left << "," << b.right);
        vid_setwin(static_cast<std::int16_t>(b.top), static_cast<std::int16_t>(b.bottom),
                   static_cast<std::int16_t>(b.left), static_cast<std::int16_t>(b.right));
        EXPECT_EQ(vid_top, 0);
        EXPECT_EQ(vid_left, 0);
        EXPECT_EQ(vid_height, 25);
        EXPECT_EQ(vid_width, 80);
        EXPECT_EQ(vid_lastcol, 79);
        EXPECT_EQ(vid_row, 6);
        EXPECT_EQ(vid_col, 8);
        EXPECT_EQ(hw_cursor(), std::make_pair(6, 8));
    }
}

TEST_F(Console, SetwinMakesAWindowAndHomesTheCursor) {
    // Both ends count: rows 5 to 10 make 6 rows, columns 20 to 60 make 41, so the last column is
    // 40 from 0. The hardware cursor moves to the window's corner at once.
    vid_setwin(5, 10, 20, 60);
    EXPECT_EQ(vid_top, 4);
    EXPECT_EQ(vid_left, 19);
    EXPECT_EQ(vid_height, 6);
    EXPECT_EQ(vid_width, 41);
    EXPECT_EQ(vid_lastcol, 40);
    EXPECT_EQ(vid_row, 0);
    EXPECT_EQ(vid_col, 0);
    EXPECT_EQ(hw_cursor(), std::make_pair(4, 19));
    expect_consistent();
    std::int16_t t, b, l, r;
    vid_getwin(&t, &b, &l, &r);
    EXPECT_EQ((std::vector<int>{t, b, l, r}), (std::vector<int>{5, 10, 20, 60}));
    // The corners of the screen are allowed.
    vid_setwin(25, 25, 80, 80);
    EXPECT_EQ(vid_height, 1);
    EXPECT_EQ(vid_width, 1);
    // The last cell of the screen, at byte 3998 of 4000.
    EXPECT_EQ(vid_offset, 24 * 160 + 79 * 2);
}

TEST_F(Console, SetwinRawChecksNothingAndKeepsTheCursorFields) {
    vid_goto(3, 4);
    // Bounds past the screen are taken as given: 30 - 2 + 1 rows and 90 - 5 + 1 columns. The row,
    // column and offset keep the values from the old window, so the offset still points at screen
    // cell (2, 3) and not at a cell counted from the new corner.
    vid_setwin_raw(2, 30, 5, 90);
    EXPECT_EQ(vid_top, 1);
    EXPECT_EQ(vid_height, 29);
    EXPECT_EQ(vid_left, 4);
    EXPECT_EQ(vid_width, 86);
    EXPECT_EQ(vid_lastcol, 85);
    EXPECT_EQ(vid_row, 2);
    EXPECT_EQ(vid_col, 3);
    EXPECT_EQ(vid_offset, 2 * 160 + 3 * 2);
}

TEST_F(Console, WritingInAWindowWrapsAndScrollsInsideIt) {
    paint_rows();
    vid_setwin(3, 4, 11, 15);  // 2 rows of 5 columns
    vid_puts("12345678901234");
    // "12345" wrapped, "67890" filled row 2 and scrolled the window, "1234"
    // stands on the last row.
    EXPECT_EQ(row_text(2, 10, 15), "67890");
    EXPECT_EQ(row_text(3, 10, 15), "1234.");
    EXPECT_EQ(row_text(2, 0, 10), std::string(10, 'C'));
    EXPECT_EQ(row_text(2, 15, 80), std::string(65, 'C'));
    EXPECT_EQ(row_text(4), std::string(80, 'E'));
    EXPECT_EQ(vid_row, 1);
    EXPECT_EQ(vid_col, 4);
    // Window position (1, 4) plus the window's corner at (2, 10).
    EXPECT_EQ(hw_cursor(), std::make_pair(3, 14));
    expect_consistent();
}

TEST_F(Console, GotoRefusals) {
    vid_setwin(5, 10, 20, 60);
    vid_goto(2, 3);
    // The window has 6 rows and 41 columns, so {1, 42} and {7, 1} are one past its edges. {1, 121}
    // has the same byte offset as row 2, column 41, so the column has to be checked by itself and
    // not just the resulting cell.
    const std::pair<int, int> refused[] = {{0, 1}, {1, 0}, {1, 42}, {7, 1}, {-1, -1}, {1, 41 + 80}};
    for (auto [r, c] : refused) {
        SCOPED_TRACE(testing::Message() << r << "," << c);
        vid_goto(static_cast<std::int16_t>(r), static_cast<std::int16_t>(c));
        EXPECT_EQ(vid_row, 1);
        EXPECT_EQ(vid_col, 2);
        EXPECT_EQ(hw_cursor(), std::make_pair(5, 21));
        expect_consistent();
    }
    vid_goto(6, 41);  // the window's last cell
    EXPECT_EQ(hw_cursor(), std::make_pair(9, 59));
    expect_consistent();
}

// vid_out advances the console's own position and leaves the hardware cursor behind. Code that
// writes with vid_out has to finish with vid_curupd, whereas vid_putc brings the cursor up to date
// itself.
TEST_F(Console, HardwareCursorMovesOnlyWhenAnOperationEnds) {
    vid_goto(1, 1);
    vid_out('a');
    vid_out('b');
    EXPECT_EQ(hw_cursor(), std::make_pair(0, 0)) << "vid_out leaves it";
    vid_curupd();
    EXPECT_EQ(hw_cursor(), std::make_pair(0, 2));
    vid_putc('c');
    EXPECT_EQ(hw_cursor(), std::make_pair(0, 3));
}

TEST_F(Console, GetcurAndSyncUseTheHardwareCursor) {
    vid_setwin(5, 10, 20, 60);
    // Moves the cursor behind the console's back. vid_getcur reports it within the window, counted
    // from 1: 6 - 4 + 1 = 3 and 25 - 19 + 1 = 7. It leaves the fields alone; vid_sync is what
    // copies the position into them, counted from 0.
    plat_set_cursor(6, 25);
    std::int16_t r, c;
    vid_getcur(&r, &c);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(c, 7);
    EXPECT_EQ(vid_row, 0) << "the console fields are not changed";
    vid_sync();
    EXPECT_EQ(vid_row, 2);
    EXPECT_EQ(vid_col, 6);
    EXPECT_EQ(vid_offset, 6 * 160 + 25 * 2);
}

TEST_F(Console, PutnumWritesDecimalWithNothingAdded) {
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "0"}, {7, "7"}, {-1, "-1"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (auto [value, text] : cases) {
        SCOPED_TRACE(text);
        // Clears the screen and the transcript, so each number is checked without the digits of
        // the one before.
        plat_test_reset();
        vid_init();
        vid_goto(1, 1);
        vid_putnum(value);
        const std::string expected(text);
        // One cell more than the number is read; it must still be empty, which rules out a
        // trailing blank.
        EXPECT_EQ(row_text(0, 0, static_cast<int>(expected.size()) + 1), expected + ".");
        EXPECT_EQ(vid_col, static_cast<int>(expected.size()));
        EXPECT_EQ(plat_test_transcript(), expected);
    }
}

TEST_F(Console, MarkattrColourAndMono) {
    // On colour the high half stays and the low half becomes 4. On monochrome the lowest bit is
    // set and the rest stays: 0x70 gives 0x71, and 0x1F already has it.
    EXPECT_EQ(vid_markattr(0x1F), 0x14);
    EXPECT_EQ(vid_markattr(0x70), 0x74);
    plat_test_set_mono(true);
    vid_init();
    EXPECT_EQ(vid_markattr(0x1F), 0x1F);
    EXPECT_EQ(vid_markattr(0x70), 0x71);
}

// The guarded cell's hooks see the cell before and after the write.
std::vector<std::string> guard_log;
// Reads the guarded cell straight from the screen at the moment of the call, so the log proves the
// order of hook and write. An empty cell is logged as '.'.
std::int16_t guard_before() {
    guard_log.push_back(std::string("before:") + static_cast<char>(ch(2, 3) ? ch(2, 3) : '.'));
    return 0;
}
std::int16_t guard_after() {
    guard_log.push_back(std::string("after:") + static_cast<char>(ch(2, 3) ? ch(2, 3) : '.'));
    return 0;
}

TEST_F(Console, GuardedCellHooksAroundWritesAndScrolls) {
    guard_log.clear();
    // The guarded cell is given in screen coordinates counted from 0: (2, 3) is row 3, column 4,
    // where the 'd' of "abcde" lands. The other four letters must not call the hooks.
    vid_grow = 2;
    vid_gcol = 3;
    vid_gbefore = guard_before;
    vid_gafter = guard_after;
    vid_goto(3, 1);
    vid_puts("abcde");
    EXPECT_EQ(guard_log, (std::vector<std::string>{"before:.", "after:d"}));

    guard_log.clear();
    vid_scroll(1, 2, 1, 80, 1);  // rows 1-2 do not hold the cell
    EXPECT_TRUE(guard_log.empty());
    // Counted from 0 this is rows 2 and 3 of column 3. The empty cell below moves up over the 'd',
    // so the hooks see 'd' before and '.' after, once for the whole scroll.
    vid_scroll(3, 4, 4, 4, 1);  // a one-column rectangle on it
    EXPECT_EQ(guard_log, (std::vector<std::string>{"before:d", "after:."}));

    guard_log.clear();
    // Starts on the guarded cell itself, so BS and CR both leave from or pass by it without
    // writing, and the log must stay empty.
    vid_goto(3, 4);
    vid_putc(8);  // motions are no writes
    vid_putc(13);
    EXPECT_TRUE(guard_log.empty());
}

TEST_F(Console, NullTextWritesNothing) {
    // A null pointer is accepted and treated like empty text: nothing reaches the transcript and
    // the column does not move.
    vid_puts(nullptr);
    EXPECT_EQ(plat_test_transcript(), "");
    EXPECT_EQ(vid_col, 0);
}

}  // namespace
}  // namespace console_test
