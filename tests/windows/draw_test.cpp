// Drawing: boxes cell by cell, border texts, clearing, the guard hooks, save
// and restore, and the clipping of every write to the screen.
#include <map>
#include <string>
#include <vector>

#include "win_fixture.h"

namespace {

using win_testing::at;
using win_testing::ch;
using win_testing::fill_screen;
using win_testing::Win;

constexpr std::uint8_t sentinel_ch = 0xB1;
constexpr std::uint8_t sentinel_at = 0xEE;

class Draw : public Win {
protected:
    void SetUp() override {
        Win::SetUp();
        win_start();
        win_stdinit();
        fill_screen(sentinel_ch, sentinel_at);
    }

    win_obj* make(win_cls* cls, std::int16_t top, std::int16_t bottom, std::int16_t left,
                  std::int16_t right, const char* title = nullptr) {
        win_obj* w = nullptr;
        EXPECT_EQ(win_create(&w, cls, top, bottom, left, right, title, 0, nullptr), 0);
        return w;
    }

    // Compares the window's cells with two pictures, one character per cell.
    // chars: legend lookup, or the character itself; attrs: legend lookup.
    void expect_picture(const win_obj* w, const std::vector<std::string>& chars,
                        const std::vector<std::string>& attrs,
                        const std::map<char, std::uint8_t>& legend) {
        ASSERT_EQ(chars.size(), std::size_t{w->rows});
        ASSERT_EQ(attrs.size(), std::size_t{w->rows});
        for (int r = 0; r < w->rows; ++r) {
            ASSERT_EQ(chars[r].size(), std::size_t{w->cols});
            ASSERT_EQ(attrs[r].size(), std::size_t{w->cols});
            for (int c = 0; c < w->cols; ++c) {
                SCOPED_TRACE(testing::Message() << "window cell (" << r + 1 << ", " << c + 1 << ")");
                const auto cl = legend.find(chars[r][c]);
                const std::uint8_t want_ch = cl != legend.end()
                                                 ? cl->second
                                                 : static_cast<std::uint8_t>(chars[r][c]);
                EXPECT_EQ(ch(w->top + r, w->left + c), want_ch);
                EXPECT_EQ(at(w->top + r, w->left + c), legend.at(attrs[r][c]));
            }
        }
    }

    // Every screen cell outside rows [r1, r2] x columns [c1, c2] (0-based)
    // still holds the pattern the test started with.
    static void expect_untouched_outside(int r1, int r2, int c1, int c2) {
        int changed = 0;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) {
                if (r >= r1 && r <= r2 && c >= c1 && c <= c2) continue;
                if (ch(r, c) != sentinel_ch || at(r, c) != sentinel_at) {
                    if (++changed <= 5) ADD_FAILURE() << "screen cell " << r << "," << c << " changed";
                }
            }
        EXPECT_EQ(changed, 0);
    }
};

// ---- boxes -------------------------------------------------------------------

TEST_F(Draw, DoubleLineBoxCellByCell) {
    win_obj* w = make(win_std2(), 5, 10, 10, 30);
    win_select(w);
    EXPECT_EQ(win_draw(), 0);
    const std::map<char, std::uint8_t> legend = {
        {'.', 0},   {'=', 205}, {'|', 186}, {'<', 201}, {'>', 187},
        {'[', 200}, {']', 188}, {'B', 0x3F}, {'c', 0x30}};
    expect_picture(w,
                   {".<=================>.",
                    ".|.................|.",
                    ".|.................|.",
                    ".|.................|.",
                    ".|.................|.",
                    ".[=================]."},
                   {"BBBBBBBBBBBBBBBBBBBBB",
                    "BBBcccccccccccccccBBB",
                    "BBBcccccccccccccccBBB",
                    "BBBcccccccccccccccBBB",
                    "BBBcccccccccccccccBBB",
                    "BBBBBBBBBBBBBBBBBBBBB"},
                   legend);
    expect_untouched_outside(4, 9, 9, 29);
    // Drawing moves neither the console cursor nor the hardware cursor.
    EXPECT_EQ(vid_row, 0);
    EXPECT_EQ(vid_col, 0);
}

TEST_F(Draw, SingleLineBoxOnMonochrome) {
    start(true);
    win_start();
    win_stdinit();
    fill_screen(sentinel_ch, sentinel_at);
    win_obj* w = make(win_std3(), 2, 4, 1, 8);
    win_select(w);
    win_draw();
    const std::map<char, std::uint8_t> legend = {
        {'.', 0},   {'-', 196}, {'|', 179}, {'<', 218}, {'>', 191},
        {'[', 192}, {']', 217}, {'B', 0x87}, {'c', 0x07}};
    expect_picture(w, {".<---->.", ".|....|.", ".[----]."},
                   {"BBBBBBBB", "BBBccBBB", "BBBBBBBB"}, legend);
    expect_untouched_outside(1, 3, 0, 7);
}

TEST_F(Draw, OneRowWindowShowsTheBottomCorners) {
    win_obj* w = make(win_std1(), 3, 3, 5, 14);
    win_msg msg;
    win_msginit(&msg, w);
    win_frame1(&msg);
    EXPECT_EQ(ch(2, 5), 192);
    EXPECT_EQ(ch(2, 12), 217);
}

TEST_F(Draw, MarkedTitleOnTheTopLine) {
    win_obj* w = make(win_std2(), 5, 10, 10, 30, "~File");
    win_select(w);
    win_draw();
    const std::map<char, std::uint8_t> legend = {
        {'.', 0}, {'=', 205}, {'<', 201}, {'>', 187}, {'B', 0x3F}, {'m', 0x34}};
    for (int c = 0; c < 21; ++c) {
        SCOPED_TRACE(c + 1);
        const std::string chars = ".<=File============>.";
        const std::string attrs = "BBBmBBBBBBBBBBBBBBBBB";
        const auto cl = legend.find(chars[c]);
        EXPECT_EQ(ch(4, 9 + c), cl != legend.end() ? cl->second : chars[c]);
        EXPECT_EQ(at(4, 9 + c), legend.at(attrs[c]));
    }
}

// ---- border texts --------------------------------------------------------------

struct LineCase {
    const char* name;
    const char* left;
    const char* centre;
    const char* right;
    const char* want;   // the 15 cells of the span; '-' is the line character
    const char* marks;  // 'm' where the cell has the marking attribute
};

TEST_F(Draw, TextsOnALine) {
    // Class 1, 21 columns: the span is columns 4 to 18 (15 cells).
    win_obj* w = make(win_std1(), 5, 10, 10, 30);
    const LineCase cases[] = {
        {"left", "ab", nullptr, nullptr, "ab-------------", ""},
        {"centre odd", nullptr, "abc", nullptr, "------abc------", ""},
        {"centre even", nullptr, "ab", nullptr, "------ab-------", ""},
        {"right", nullptr, nullptr, "xy", "-------------xy", ""},
        {"centre too long", nullptr, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", nullptr, "ABCDEFGHIJKLMNO", ""},
        {"right exactly the span", nullptr, nullptr, "123456789012345", "123456789012345", ""},
        {"right too long", nullptr, nullptr, "ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNO", ""},
        {"later overwrites earlier", "LLLLLLLL", "CCC", "RRRRRR", "LLLLLLCCCRRRRRR", ""},
        {"marked centre", nullptr, "~Save", nullptr, "-----Save------", ".....m"},
        {"marked right", nullptr, nullptr, "E~xit", "-----------Exit", "............m"},
        {"empty texts", "", "", "", "---------------", ""},
        {"marker at the end", "ab~", nullptr, nullptr, "ab-------------", ""},
        {"marked marker", "~~x", nullptr, nullptr, "~x-------------", "m"},
        {"long marked left is cut", "~ABCDEFGHIJKLMNOPQRS", nullptr, nullptr, "ABCDEFGHIJKLMNO",
         "m"},
    };
    for (const LineCase& t : cases) {
        SCOPED_TRACE(t.name);
        fill_screen(sentinel_ch, sentinel_at);
        win_msg msg;
        win_msginit(&msg, w);
        EXPECT_EQ(win_line(&msg, 1, 0x70, 196, t.left, t.centre, t.right), 0);
        std::string got;
        std::string marks;
        for (int c = 12; c <= 26; ++c) {
            got += ch(4, c) == 196 ? '-' : static_cast<char>(ch(4, c));
            marks += at(4, c) == 0x74 ? 'm' : at(4, c) == 0x70 ? '.' : '?';
        }
        EXPECT_EQ(got, t.want);
        std::string want_marks(15, '.');
        for (std::size_t i = 0; t.marks[i] != 0; ++i)
            if (t.marks[i] == 'm') want_marks[i] = 'm';
        EXPECT_EQ(marks, want_marks);
        expect_untouched_outside(4, 4, 12, 26);
    }
}

TEST_F(Draw, LineTextStopsAtTheEndOfTheText) {
    // A count larger than the text: nothing past its end is read or shown,
    // and a marker with nothing after it marks no cell.
    win_obj* w = make(win_std1(), 5, 10, 10, 30);
    win_msg msg;
    win_msginit(&msg, w);
    const char texts[][4] = {"ab", "ab~"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        fill_screen(sentinel_ch, sentinel_at);
        win_linetext(&msg, text, '~', 6, 1, 4, 18, 2, 0x70);
        EXPECT_EQ(ch(4, 14), 'a');
        EXPECT_EQ(ch(4, 15), 'b');
        expect_untouched_outside(4, 4, 14, 15);
        EXPECT_EQ(at(4, 14), sentinel_at);
        EXPECT_EQ(at(4, 15), sentinel_at);
    }
}

// A provider that answers from a table by code and logs what it was asked.
std::vector<std::int16_t> asked;
std::map<std::int16_t, const char*> answers_by_code;

void table_provider(std::uintptr_t ctx, std::int16_t code, const char** slot) {
    EXPECT_EQ(ctx, 77u);
    asked.push_back(code);
    const auto it = answers_by_code.find(code);
    if (it != answers_by_code.end()) *slot = it->second;
}

std::string line_text(int row, int c1, int c2) {
    std::string s;
    for (int c = c1; c <= c2; ++c) {
        const std::uint8_t b = ch(row, c);
        s += b == 196 ? '-' : b == 0 ? '.' : static_cast<char>(b);
    }
    return s;
}

TEST_F(Draw, TitleProviderTextsAndTheTitleFallback) {
    asked.clear();
    answers_by_code = {{5, "Mid"}, {3, "R"}};
    win_setttl(table_provider, 77, 0);
    win_obj* w = make(win_std1(), 5, 10, 10, 30, "Main");
    win_select(w);
    win_draw();
    const std::vector<std::int16_t> want = {4, 5, 6, 1, 2, 3};
    EXPECT_EQ(asked, want);
    // Top: the title stands in for the missing left text; bottom: no title.
    EXPECT_EQ(line_text(4, 12, 26), "Main--Mid------");
    EXPECT_EQ(line_text(9, 12, 26), "--------------R");
}

TEST_F(Draw, AProviderThatGivesNothingLeavesPlainLines) {
    asked.clear();
    answers_by_code = {};
    win_setttl(table_provider, 77, 0);
    win_obj* w = make(win_std1(), 5, 10, 10, 30);
    win_select(w);
    win_draw();
    EXPECT_EQ(asked.size(), 6u);
    // Between the corners, only line characters in the border attribute.
    EXPECT_EQ(line_text(4, 11, 27), std::string(17, '-'));
    EXPECT_EQ(line_text(9, 11, 27), std::string(17, '-'));
    for (int c = 9; c <= 29; ++c) EXPECT_EQ(at(9, c), 0x70);
}

// ---- clearing and the root window ------------------------------------------------

TEST_F(Draw, TheRootWindowClearsAllCells) {
    for (bool mono : {false, true}) {
        SCOPED_TRACE(mono ? "monochrome" : "colour");
        start(mono);
        win_start();
        fill_screen(sentinel_ch, sentinel_at);
        // The root class draws no border at all.
        win_send0(win_root, win_msg_frame);
        win_send0(win_root, win_msg_top);
        win_send0(win_root, win_msg_bottom);
        expect_untouched_outside(1, 0, 1, 0);

        EXPECT_EQ(win_send0(win_root, win_msg_clear), 0);
        int wrong = 0;
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                if (ch(r, c) != 0 || at(r, c) != 0x07) ++wrong;
        EXPECT_EQ(wrong, 0);
    }
}

// Messages of win_draw in order, with the rectangle each carried.
std::vector<std::vector<std::int16_t>> draw_log;

std::int16_t draw_log_proc(win_msg* msg) {
    draw_log.push_back({msg->code, msg->arg, msg->row1, msg->row2, msg->col1, msg->col2});
    if (msg->code == win_msg_paint) return 42;
    return 0;
}

TEST_F(Draw, DrawSendsFiveMessagesWithTheWholeWindow) {
    win_cls cls{};
    win_clsinit(&cls);
    cls.proc = draw_log_proc;
    win_obj* w = make(&cls, 5, 10, 10, 30);
    win_select(w);
    draw_log.clear();
    EXPECT_EQ(win_draw(), 42);
    const std::vector<std::vector<std::int16_t>> want = {
        {win_msg_top, 0, 1, 6, 1, 21},   {win_msg_frame, 0, 1, 6, 1, 21},
        {win_msg_bottom, 0, 1, 6, 1, 21}, {win_msg_clear, 0, 1, 6, 1, 21},
        {win_msg_paint, 0, 1, 6, 1, 21}};
    EXPECT_EQ(draw_log, want);
    expect_untouched_outside(1, 0, 1, 0);
}

// ---- guard hooks ---------------------------------------------------------------------

int before_calls, after_calls;
std::uint8_t seen_before, seen_after;

// What the guarded cell holds when a hook runs; save and restore call the
// hooks even without a guarded cell, and then there is no cell to look at.
std::uint8_t guarded_cell() { return vid_grow < 0 || vid_gcol < 0 ? 0 : ch(vid_grow, vid_gcol); }

std::int16_t count_before() {
    ++before_calls;
    seen_before = guarded_cell();
    return 0;
}

std::int16_t count_after() {
    ++after_calls;
    seen_after = guarded_cell();
    return 0;
}

struct GuardCase {
    const char* name;
    int row, col;  // window-relative; 0, 0 = no guarded cell
    int frame, top, bottom, clear;  // calls expected from each routine
};

TEST_F(Draw, GuardHooksOncePerRectangle) {
    // Class 2 at rows 5-10, columns 10-30: screen rows 4-9, columns 9-29.
    win_obj* w = make(win_std2(), 5, 10, 10, 30);
    vid_gbefore = count_before;
    vid_gafter = count_after;
    const GuardCase cases[] = {
        {"inside", 3, 8, 0, 0, 0, 1},
        {"left strip", 3, 2, 1, 0, 0, 0},
        {"top-left corner", 1, 1, 1, 0, 0, 0},
        {"right strip, bottom row", 6, 21, 1, 0, 0, 0},
        {"top line span", 1, 10, 0, 1, 0, 0},
        {"bottom line span", 6, 4, 0, 0, 1, 0},
        {"beside the window", 3, 22, 0, 0, 0, 0},
        {"no guarded cell", 0, 0, 0, 0, 0, 0},
    };
    for (const GuardCase& g : cases) {
        SCOPED_TRACE(g.name);
        vid_grow = static_cast<std::int16_t>(g.row == 0 ? -1 : 4 + g.row - 1);
        vid_gcol = static_cast<std::int16_t>(g.col == 0 ? -1 : 9 + g.col - 1);
        const std::pair<std::int16_t, int> routines[] = {{win_msg_frame, g.frame},
                                                         {win_msg_top, g.top},
                                                         {win_msg_bottom, g.bottom},
                                                         {win_msg_clear, g.clear}};
        for (const auto& [code, calls] : routines) {
            SCOPED_TRACE(code);
            before_calls = after_calls = 0;
            win_send0(w, code);
            EXPECT_EQ(before_calls, calls);
            EXPECT_EQ(after_calls, calls);
        }
    }
}

TEST_F(Draw, HooksRunBeforeAndAfterTheWrites) {
    win_obj* w = make(win_std2(), 5, 10, 10, 30);
    vid_gbefore = count_before;
    vid_gafter = count_after;
    vid_grow = 6;
    vid_gcol = 15;
    before_calls = after_calls = 0;
    win_send0(w, win_msg_clear);
    EXPECT_EQ(seen_before, sentinel_ch);
    EXPECT_EQ(seen_after, 0);

    vid_grow = 4;  // top line
    win_send0(w, win_msg_top);
    EXPECT_EQ(seen_before, sentinel_ch);
    EXPECT_EQ(seen_after, 205);
}

TEST_F(Draw, SaveAndRestoreCallTheHooksEveryTime) {
    win_obj* w = make(win_std2(), 5, 10, 10, 30);
    vid_gbefore = count_before;
    vid_gafter = count_after;
    before_calls = after_calls = 0;
    ASSERT_EQ(win_save(w, &w->saved), 0);
    EXPECT_EQ(before_calls, 1);
    EXPECT_EQ(after_calls, 1);
    ASSERT_EQ(win_restore(w, &w->saved), 0);
    EXPECT_EQ(before_calls, 2);
    EXPECT_EQ(after_calls, 2);
}

// ---- save and restore --------------------------------------------------------------------

TEST_F(Draw, SaveAndRestoreTheCellsUnderAWindow) {
    win_obj* w = make(win_std2(), 5, 10, 10, 30);
    for (int r = 4; r <= 9; ++r)
        for (int c = 9; c <= 29; ++c) {
            plat_screen()[r * 160 + c * 2] = static_cast<std::uint8_t>(r * 16 + c);
            plat_screen()[r * 160 + c * 2 + 1] = static_cast<std::uint8_t>(c * 3 + r);
        }
    const std::vector<std::uint8_t> before(plat_screen(), plat_screen() + plat_screen_bytes);

    ASSERT_EQ(win_save(w, &w->saved), 0);
    ASSERT_NE(w->saved.bytes, nullptr);
    EXPECT_EQ(w->saved.size, 6u * 21u * 2u);
    // Row after row, character then attribute.
    EXPECT_EQ(w->saved.bytes[0], 4 * 16 + 9);
    EXPECT_EQ(w->saved.bytes[1], 9 * 3 + 4);
    EXPECT_EQ(w->saved.bytes[21 * 2], 5 * 16 + 9);
    EXPECT_EQ(w->saved.bytes[6 * 21 * 2 - 1], 29 * 3 + 9);

    win_select(w);
    win_draw();
    ASSERT_EQ(win_restore(w, &w->saved), 0);
    const std::vector<std::uint8_t> after(plat_screen(), plat_screen() + plat_screen_bytes);
    EXPECT_EQ(after, before);
    EXPECT_NE(w->saved.bytes, nullptr);  // the block is kept

    // Saving again reuses the block.
    const std::uint8_t* block = w->saved.bytes.get();
    ASSERT_EQ(win_save(w, &w->saved), 0);
    EXPECT_EQ(w->saved.bytes.get(), block);
}

TEST_F(Draw, SaveAndRestoreRefusals) {
    win_obj* w = make(win_std2(), 5, 10, 10, 30);
    win_block none;
    EXPECT_EQ(win_restore(w, &none), -1);
    EXPECT_EQ(win_restore(w, nullptr), -1);

    plat_test_fail_alloc(1);
    EXPECT_EQ(win_save(w, &w->saved), -1);
    EXPECT_EQ(w->saved.bytes, nullptr);

    // A block made for a smaller window is neither overrun nor read past.
    win_obj* small = make(win_std2(), 5, 6, 10, 12);
    win_block block;
    ASSERT_EQ(win_save(small, &block), 0);
    EXPECT_EQ(win_save(w, &block), -1);
    EXPECT_EQ(win_restore(w, &block), -1);
    expect_untouched_outside(1, 0, 1, 0);
}

// ---- cell routines and clipping ---------------------------------------------------------------

TEST_F(Draw, CellRoutinesAddressTheScreenBytes) {
    win_obj* w = make(win_std1(), 5, 10, 10, 30);
    win_putchr(w, 2, 3, 'Q');
    win_putattr(w, 2, 3, 0x5A);
    EXPECT_EQ(plat_screen()[(4 + 1) * 160 + (9 + 2) * 2], 'Q');
    EXPECT_EQ(plat_screen()[(4 + 1) * 160 + (9 + 2) * 2 + 1], 0x5A);
    win_fillchr(w, 3, 4, 5, 7, 'z');
    win_fillattr(w, 3, 4, 5, 7, 0x21);
    for (int r = 6; r <= 7; ++r)
        for (int c = 13; c <= 15; ++c) {
            EXPECT_EQ(ch(r, c), 'z');
            EXPECT_EQ(at(r, c), 0x21);
        }
    // Empty rectangles write nothing.
    win_fillchr(w, 4, 3, 1, 5, 'y');
    win_fillattr(w, 1, 5, 7, 6, 0x11);
    EXPECT_EQ(ch(5, 11), 'Q');
    expect_untouched_outside(5, 7, 11, 15);
}

TEST_F(Draw, EveryWriteIsClippedToTheScreen) {
    // Rectangles far past every screen edge fill exactly the screen; under
    // the address sanitizer a byte outside the buffer fails the run.
    win_fillchr(win_root, -300, 300, -300, 300, 'x');
    win_fillattr(win_root, -300, 300, -300, 300, 0x12);
    win_putchr(win_root, 26, 1, 'y');
    win_putchr(win_root, 0, 1, 'y');
    win_putchr(win_root, 1, 81, 'y');
    win_putattr(win_root, 25, 0, 0x34);
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(ch(r, c), 'x');
            ASSERT_EQ(at(r, c), 0x12);
        }
}

TEST_F(Draw, ANarrowWindowAtTheRightEdgeStaysOnTheScreen) {
    // Two columns wide at columns 79-80: the left strip reaches column 81
    // (which would be the next row's first cell), the right strip column 78.
    win_obj* w = make(win_std1(), 5, 7, 79, 80);
    win_select(w);
    win_draw();
    // The right strip is drawn last and clears what the left one put in its
    // columns: only its own line characters remain.
    const std::uint8_t want_ch[3][3] = {{196, 191, 0}, {0, 179, 0}, {196, 217, 0}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(ch(4 + r, 77 + c), want_ch[r][c]) << r << "," << c;
            EXPECT_EQ(at(4 + r, 77 + c), 0x70) << r << "," << c;
        }
    expect_untouched_outside(4, 6, 77, 79);

    // In the bottom-right corner the same strip would run past the buffer.
    fill_screen(sentinel_ch, sentinel_at);
    win_obj* corner = make(win_std2(), 24, 25, 80, 80);
    win_select(corner);
    win_draw();
    win_save(corner, &corner->saved);
    win_restore(corner, &corner->saved);
    expect_untouched_outside(23, 24, 77, 79);
}

}  // namespace
