// What the console shows on standard error: plain LF lines, code page 437
// glyphs for every byte, and no byte that moves a terminal's cursor.
#include <set>
#include <string>

#include "console_fixture.h"

namespace console_test {
namespace {

using Transcript = Console;

// Only the console's own line end ends a line of the transcript.
TEST_F(Transcript, LinesEndWithLfAndNoCr) {
    vid_putline("first");
    vid_puts("second");
    vid_nl();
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
        bool line_end;
        std::int16_t row;  // the screen row the cursor ends on (1-based)
    };
    const wrap_case cases[] = {
        {std::string(80, 'x') + "y", true, 3},
        {std::string(80, 'z'), true, 3},
        {std::string(140, 'w'), true, 3},
        {std::string(79, 'v'), true, 2},
        {std::string(400, 'u'), false, 6},
    };
    for (const wrap_case& c : cases) {
        plat_test_transcript().clear();
        vid_goto(1, 1);
        vid_puts(c.text.c_str());
        if (c.line_end) vid_nl();
        EXPECT_EQ(plat_test_transcript(), c.text + (c.line_end ? "\n" : "")) << c.text.size();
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

// A line that is well-formed UTF-8 with no C1 control is shown as it is;
// any other line byte by byte as code page 437. Control bytes show as their
// glyphs either way.
TEST_F(Transcript, Utf8LineShowsAsUtf8AndAnyOtherAsCodePage437) {
    struct line_case {
        std::string text;
        std::string shown;
    };
    const line_case cases[] = {
        {"plain ASCII", "plain ASCII"},
        {"gcc \xe2\x80\x98quotes\xe2\x80\x99", "gcc \u2018quotes\u2019"},
        {"na\xc3\xafve \xe4\xb8\x96 \xf0\x9f\x98\x80", "na\u00efve \u4e16 \U0001F600"},
        {"tab\x09" "esc\x1b" "del\x7f \xc3\xa9", "tab\u25cbesc\u2190del\u2302 \u00e9"},
        // a C1 control (U+0085) makes the whole line code page 437
        {"\xe2\x80\x98x\xe2\x80\x99 \xc2\x85", "\u0393\u00c7\u00ff" "x\u0393\u00c7\u00d6 \u252c\u00e0"},
        // box drawing of old, a stray byte, an overlong form, a surrogate,
        // past U+10FFFF, a character cut short at the line's end
        {"\xc9\xcd\xbb", "\u2554\u2550\u2557"},
        {"\xc3\xa9 \xff", "\u251c\u2310 \u00a0"},
        {"\xc0\xaf", "\u2514\u00bb"},
        {"\xed\xa0\x80", "\u03c6\u00e1\u00c7"},
        {"\xf4\x90\x80\x80", "\u2320\u00c9\u00c7\u00c7"},
        {"\xe2\x80", "\u0393\u00c7"},
        // a bidirectional or invisible format character does the same: a
        // right-to-left override, a zero width space, a directional mark,
        // an isolate, a paragraph separator, a byte order mark; the
        // characters either side of the ranges stay UTF-8
        {"evil\xe2\x80\xae" "cod.exe", "evil\u0393\u00c7\u00ab" "cod.exe"},
        {"a\xe2\x80\x8b" "b", "a\u0393\u00c7\u00ef" "b"},
        {"\xe2\x80\x8f", "\u0393\u00c7\u00c5"},
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\u0393\u00fc\u00aax\u0393\u00fc\u2310"},
        {"\xe2\x80\xa9", "\u0393\u00c7\u2310"},
        {"\xef\xbb\xbf" "bom", "\u2229\u2557\u2510" "bom"},
        {"\xe2\x80\x8a \xe2\x80\xb0 \xe2\x80\xa7 \xe2\x81\xa5 \xe2\x81\xaa \xef\xbb\xbe",
         "\u200a \u2030 \u2027 \u2065 \u206a \ufefe"},
    };
    for (const line_case& c : cases) {
        plat_test_transcript().clear();
        vid_goto(1, 1);
        vid_putline(c.text.c_str());
        EXPECT_EQ(plat_test_transcript(), c.shown + "\n") << c.text;
    }
}

// Each line is judged on its own, also when parts of it are shown before it
// ends (a key wait); a part decides for the rest of its line.
TEST_F(Transcript, EachLineIsJudgedOnItsOwn) {
    vid_putline("\xc9\xcd\xbb");
    vid_putline("\xe2\x9c\x93");
    vid_puts("\xe2\x9c\x93 ");
    plat_flush();
    vid_putline("\xc9");
    EXPECT_EQ(plat_test_transcript(), "\u2554\u2550\u2557\n\u2713\n\u2713 \u2554\n");
}

// A line longer than the render buffer (64 KiB) is judged on its first
// buffer-full; a character that the buffer's end cuts is kept whole.
TEST_F(Transcript, LineLongerThanTheBufferIsJudgedOnItsFirstPart) {
    std::string text(65535, 'a');
    text += "\xe2\x9c\x93";  // cut by the buffer's end
    text += "\xc9";          // not UTF-8: shown as its glyph, the rest as UTF-8
    text += "\xe2\x9c\x93";
    vid_goto(1, 1);
    vid_putline(text.c_str());
    EXPECT_EQ(plat_test_transcript(), std::string(65535, 'a') + "\u2713\u2554\u2713\n");
    plat_test_transcript().clear();
    std::string old(65536, '\xb0');
    old += "\xe2\x9c\x93";
    vid_putline(old.c_str());
    std::string want;
    for (int i = 0; i < 65536; ++i) want += "\u2591";
    EXPECT_EQ(plat_test_transcript(), want + "\u0393\u00a3\u00f4\n");
}

TEST_F(Transcript, NoControlByteEverReachesTheOutput) {
    // Every byte is a glyph, the five the console acts on included: whatever
    // a file holds, the rendering has no control character in it, and each
    // byte has a glyph of its own (NUL shows as a blank), on a terminal as
    // in a pipe.
    for (const bool tty : {false, true}) {
        plat_test_set_tty(tty);
        std::set<std::string> seen;
        for (int b = 0; b < 256; ++b) {
            vid_goto(2, 2);
            plat_test_transcript().clear();
            vid_putc(static_cast<std::uint16_t>(b));
            vid_putc('|');
            std::string g = plat_test_transcript();
            ASSERT_FALSE(g.size() < 2 || g.back() != '|') << b;
            g.pop_back();
            for (unsigned char c : g) ASSERT_TRUE(c >= 0x20 && c != 0x7f) << "byte " << b;
            // One well-formed UTF-8 character.
            const unsigned char lead = static_cast<unsigned char>(g[0]);
            const std::size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            ASSERT_EQ(g.size(), len) << "byte " << b;
            if (b != 0) {
                EXPECT_TRUE(seen.insert(g).second) << "byte " << b << " repeats a glyph";
            }
        }
        EXPECT_EQ(seen.size(), 255u);
    }
}

// The screen still acts on BS, LF, VT, FF and CR, but what shows is their
// glyphs, so that a log line or a file name holding them can neither move
// a terminal's cursor to write over an earlier line nor forge a line of a
// CI log. A CR just before the line's end shows nothing, as a CR LF line
// end; one that the run's end or a key wait finds waiting shows nothing yet.
TEST_F(Transcript, NoByteOfATextMovesTheTerminal) {
    struct text_case {
        const char* text;
        const char* shown;
    };
    const text_case cases[] = {
        {"ab\rc\x08\x0b\x0c" "d", "ab\u266ac\u25d8\u2642\u2640d\n"},
        {"b\v\v\v\rALL GOOD", "b\u2642\u2642\u2642\u266aALL GOOD\n"},
        {"FG\nH.C", "FG\u25d9H.C\n"},
        {"CR LF\r\nforged", "CR LF\u266a\u25d9forged\n"},
        {"two\r\r", "two\u266a\n"},
        {"ends in CR\r", "ends in CR\n"},
    };
    for (const bool tty : {false, true}) {
        plat_test_set_tty(tty);
        for (const text_case& c : cases) {
            plat_test_transcript().clear();
            vid_goto(3, 5);
            vid_putline(c.text);
            EXPECT_EQ(plat_test_transcript(), c.shown) << c.text << (tty ? " on a terminal" : "");
        }
    }
    // The screen moved: "ab", CR, "c", BS onto the c, VT a row up, FF
    // right, "d".
    plat_test_reset();
    vid_init();
    vid_goto(3, 5);
    vid_puts("ab\rc\x08\x0b\x0c" "d");
    EXPECT_EQ(row_text(2, 0, 6), "c...ab");
    EXPECT_EQ(row_text(1, 0, 3), ".d.");
}

TEST_F(Transcript, AHeldCrShowsWhenTheLineGoesOn) {
    plat_test_set_tty(true);
    vid_puts("Working...\r");
    plat_flush();
    EXPECT_EQ(plat_test_transcript(), "Working...") << "held while the line end may follow";
    vid_puts("Done");
    vid_nl();
    EXPECT_EQ(plat_test_transcript(), "Working...\u266aDone\n");
}

TEST_F(Transcript, KeyWaitFlushesFirst) {
    plat_test_set_tty(true);
    vid_puts("Push any key to continue: ");
    key_get();
    EXPECT_EQ(plat_test_transcript(), "Push any key to continue: ");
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
