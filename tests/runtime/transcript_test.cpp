// What the console shows on standard error: plain LF lines, code page 437
// glyphs for every byte, and cursor motions only on a terminal.
#include <set>
#include <string>

#include "console_fixture.h"

namespace console_test {
namespace {

using Transcript = Console;

TEST_F(Transcript, LinesEndWithLfAndNoCr) {
    vid_putline("first");
    vid_puts("second\r\n");
    vid_nl();
    EXPECT_EQ(plat_test_transcript(), "first\nsecond\n\n");
}

// The eager wrap moves the screen's cursor but writes nothing: a line the
// tool wrote is one line of the transcript, however long, and a line of
// exactly 80 is followed by one line end, though on the screen the CR LF
// behind it starts another row.
TEST_F(Transcript, EagerWrapWritesNothing) {
    struct wrap_case {
        std::string text;
        std::string shown;
        std::int16_t row;  // the screen row the cursor ends on (1-based)
    };
    const wrap_case cases[] = {
        {std::string(80, 'x') + "y\r\n", std::string(80, 'x') + "y\n", 3},
        {std::string(80, 'z') + "\r\n", std::string(80, 'z') + "\n", 3},
        {std::string(140, 'w') + "\r\n", std::string(140, 'w') + "\n", 3},
        {std::string(79, 'v') + "\r\n", std::string(79, 'v') + "\n", 2},
        {std::string(400, 'u'), std::string(400, 'u'), 6},
    };
    for (const wrap_case& c : cases) {
        plat_test_transcript().clear();
        vid_goto(1, 1);
        vid_puts(c.text.c_str());
        EXPECT_EQ(plat_test_transcript(), c.shown) << c.text.size();
        EXPECT_EQ(vid_row + 1, c.row) << c.text.size();
    }
    // The screen keeps its 80-column rows.
    vid_goto(1, 1);
    vid_puts((std::string(80, 'a') + "b").c_str());
    EXPECT_EQ(row_text(0), std::string(80, 'a'));
    EXPECT_EQ(row_text(1, 0, 1), "b");
}

TEST_F(Transcript, ControlAndHighBytesShowAsTheirGlyphs) {
    vid_puts("\x01\x07\x09\x1b\x7f|\xb3\xc4\xdb\x82\xe1\xff|");
    vid_putc(0);
    EXPECT_EQ(plat_test_transcript(),
              "\u263a\u2022\u25cb\u2190\u2302|\u2502\u2500\u2588\u00e9\u00df\u00a0| ");
}

TEST_F(Transcript, NoControlByteEverReachesTheOutput) {
    // Every byte but the five the console acts on is a glyph; whatever a
    // file holds, the rendering has no control character in it, and each
    // byte has a glyph of its own (NUL shows as a blank).
    std::set<std::string> seen;
    for (int b = 0; b < 256; ++b) {
        if (b == 8 || b == 10 || b == 11 || b == 12 || b == 13) continue;
        vid_goto(1, 1);
        plat_test_transcript().clear();
        vid_putc(static_cast<std::uint16_t>(b));
        const std::string& g = plat_test_transcript();
        ASSERT_FALSE(g.empty()) << b;
        for (unsigned char c : g) ASSERT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << b;
        // One well-formed UTF-8 character.
        const unsigned char lead = static_cast<unsigned char>(g[0]);
        const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        ASSERT_EQ(g.size(), len) << "byte " << b;
        if (b != 0) {
            EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " repeats a glyph";
        }
    }
    EXPECT_EQ(seen.size(), 250u);
}

TEST_F(Transcript, MotionsAndLoneCrShowNothingOffATerminal) {
    vid_goto(1, 5);
    vid_puts("ab\rc\x08\x0b\x0c" "d");
    vid_goto(2, 1);
    vid_puts("\x08\x0b");
    EXPECT_EQ(plat_test_transcript(), "abcd");
}

TEST_F(Transcript, OnATerminalMotionsBecomeCursorMoves) {
    plat_test_set_tty(true);
    vid_goto(2, 5);
    vid_puts("ab\rc\x08\x0b\x0c" "d\r\n");
    EXPECT_EQ(plat_test_transcript(), "ab\rc\x1b[D\x1b[A\x1b[Cd\n");
}

TEST_F(Transcript, OnATerminalOnlyRealMotionsAreShown) {
    plat_test_set_tty(true);
    vid_goto(1, 1);
    vid_puts("\x08\x0b");  // column 1, row 1: the cursor cannot move
    vid_goto(1, 80);
    vid_putc(12);  // last column
    EXPECT_EQ(plat_test_transcript(), "");
}

TEST_F(Transcript, OnATerminalAHeldCrIsLetOutBeforeAWait) {
    plat_test_set_tty(true);
    vid_puts("Working...\r");
    EXPECT_EQ(plat_test_transcript(), "Working...") << "held while a newline may follow";
    plat_flush();
    EXPECT_EQ(plat_test_transcript(), "Working...\r");
    vid_puts("Done      \r\n");
    EXPECT_EQ(plat_test_transcript(), "Working...\rDone      \n");
}

TEST_F(Transcript, KeyWaitFlushesFirst) {
    plat_test_set_tty(true);
    vid_puts("Push any key to continue: \r");
    key_get();
    EXPECT_EQ(plat_test_transcript(), "Push any key to continue: \r");
}

TEST_F(Transcript, WindowDrawingShowsNothing) {
    // Cell routines write the screen buffer directly; scrolling is rendered
    // only through the newline that caused it.
    vid_scroll(1, 25, 1, 80, 3);
    plat_screen()[0] = 'Q';
    vid_goto(3, 3);
    vid_curupd();
    EXPECT_EQ(plat_test_transcript(), "");
}

}  // namespace
}  // namespace console_test
