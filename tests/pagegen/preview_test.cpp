// pagegen --preview in-process: the page drawn on the in-memory screen as the
// window class tests draw a window of the second standard class, a box past
// the screen's edges cut where the whole window would stand, the layout's
// scan of the image against the image section's own, the widths of the
// fields, the three forms of a picture, and pagegen's options.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_fixture.h"
#include "gen.h"
#include "pg.h"
#include "pg_preview.h"
#include "runtime.h"
#include "win.h"

using namespace convert_test;

namespace {

std::uint8_t ch(int row, int col) { return plat_screen()[(row - 1) * plat_rowbytes + (col - 1) * 2]; }
std::uint8_t at(int row, int col) { return plat_screen()[(row - 1) * plat_rowbytes + (col - 1) * 2 + 1]; }

class preview : public testing::Test {
protected:
    scratch_dir scratch{"preview_test"};
    fs::path dir = scratch.path();

    void SetUp() override { plat_test_reset(); }
    void TearDown() override { state_reset(); }

    // Reads the page as the preview does (no output is created) and draws it.
    void draw(const std::string& text, const std::vector<std::string>& records = {}) {
        write_file(dir / "p.p", text);
        std::vector<std::string> words = {"pagegen", "--batch"};
        for (const std::string& r : records) words.push_back("--record=" + (dir / r).string());
        words.push_back((dir / "p").string());
        args a(words);
        jmp_init(win_start);
        win_stdinit();
        std::vector<char*> rest = pg_options(a.argc(), a.data());
        pg_previewread(static_cast<int>(rest.size()) - 1, rest.data());
        pic = std::make_unique<pg_picture>();
        pg_draw(*pic);
        EXPECT_EQ(entries(dir).count("p.pi"), 0u);
    }
    std::unique_ptr<pg_picture> pic;

    // Compares the screen's rows top..top+n-1 from column left on with two
    // pictures, one character per cell, through a legend (a character
    // missing from the legend stands for itself).
    void expect_picture(int top, int left, const std::vector<std::string>& chars,
                        const std::vector<std::string>& attrs, const std::map<char, std::uint8_t>& legend) {
        ASSERT_EQ(chars.size(), attrs.size());
        for (std::size_t r = 0; r < chars.size(); ++r) {
            ASSERT_EQ(chars[r].size(), attrs[r].size());
            for (std::size_t c = 0; c < chars[r].size(); ++c) {
                const int row = top + static_cast<int>(r), col = left + static_cast<int>(c);
                SCOPED_TRACE(testing::Message() << "screen cell (" << row << ", " << col << ")");
                const auto l = legend.find(chars[r][c]);
                const auto want = l != legend.end() ? l->second : static_cast<std::uint8_t>(chars[r][c]);
                EXPECT_EQ(ch(row, col), want);
                EXPECT_EQ(at(row, col), legend.at(attrs[r][c]));
                EXPECT_EQ(pic->cells[row - 1][col - 1].ch, want);
                EXPECT_EQ(pic->cells[row - 1][col - 1].attr, legend.at(attrs[r][c]));
            }
        }
    }
};

// The legend of the window class tests, with the preview's own cells.
const std::map<char, std::uint8_t> legend = {
    {'.', 0},    {'=', 205},  {'|', 186},  {'<', 201},  {'>', 187},  {'[', 200},  {']', 188},
    {'B', 0x3F}, {'c', 0x30}, {'E', 0x1F}, {'D', 0x71}, {'H', 0x31}, {'s', 0x07}, {' ', ' '},
};

// The page box is a window of the second standard class on the colour
// screen: corners at its columns 2 and W-1, border 3F, inside 30; the text
// in the client attribute, an entry field in the reverse attribute, a
// display field in the alternate one, a miscellaneous marker's name in the
// highlight attribute; the rest of the screen as the root window clears it.
TEST_F(preview, draws_the_page_box_as_a_window_of_the_second_class) {
    draw("image\n"
         "\n"
         "     Name: @a____ ^b_\n"
         "     &m\n"
         "entry\n"
         "name at=a\n"
         "display\n"
         "sum at=b\n"
         "code\n");
    // Text and markers from row 2, column 6 to row 3, column 21: the box is
    // rows 1-4, columns 3-24 (L = 4, W = 22), its inside columns 6-21.
    ASSERT_EQ(pg.box.top, 1);
    ASSERT_EQ(pg.box.bottom, 4);
    ASSERT_EQ(pg.box.left, 3);
    ASSERT_EQ(pg.box.right, 24);
    const std::string line(18, '=');
    const std::string edge = "ss" + std::string(22, 'B') + "s";
    expect_picture(1, 1,
                   {"...<" + line + ">..",
                    "...|.Name:.      .   .|..",
                    "...|.m" + std::string(15, '.') + ".|..",
                    "...[" + line + "]..",
                    std::string(25, '.')},
                   {edge,
                    "ssBBBcccccc" "EEEEEE" "c" "DDD" "BBBs",
                    "ssBBBH" + std::string(15, 'c') + "BBBs",
                    edge,
                    std::string(25, 's')},
                   legend);
    // What each cell shows beyond its bytes.
    EXPECT_EQ(pic->cells[1][5].what, pg_what::text);
    EXPECT_EQ(pic->cells[1][11].what, pg_what::entry);
    EXPECT_STREQ(pic->cells[1][11].item->name, "name");
    EXPECT_EQ(pic->cells[1][20].what, pg_what::display);
    EXPECT_EQ(pic->cells[2][5].what, pg_what::mark);
    EXPECT_EQ(pic->cells[0][3].what, pg_what::screen);
    // Nothing else on the screen was touched.
    for (int row = 6; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) ASSERT_EQ(at(row, col), 0x07) << row << "," << col;
}

// A box that reaches past the screen's edges is cut where the whole window
// would stand: each cell of it that the screen holds is the cell of the
// same window drawn on the screen by the class, moved so that it fits.
TEST_F(preview, a_box_past_the_edges_is_cut_where_the_window_would_stand) {
    struct cut {
        int top, bottom, left, right;
        int down, across;  // where the same window fits on the screen
    };
    const std::vector<cut> cuts = {
        {-2, 8, 5, 30, 4, 0},   {18, 28, 5, 30, -5, 0},  {3, 9, -4, 20, 0, 6},
        {3, 9, 70, 85, 0, -10}, {-1, 5, 75, 90, 3, -15}, {20, 30, -3, 76, -6, 4},
    };
    for (const cut& c : cuts) {
        SCOPED_TRACE(testing::Message() << "box " << c.top << "-" << c.bottom << " x " << c.left << "-" << c.right);
        plat_test_reset();
        draw("top=" + std::to_string(c.top) + "\nbottom=" + std::to_string(c.bottom) + "\nleft=" +
             std::to_string(c.left) + "\nright=" + std::to_string(c.right) + "\nimage\nx\nentry\ncode\n");
        std::vector<std::uint8_t> cutscreen(plat_screen(), plat_screen() + plat_screen_bytes);
        // The same window where it fits, drawn by the class itself.
        win_draw();
        win_obj* w = nullptr;
        ASSERT_EQ(win_create(&w, win_std2(), c.top + c.down, c.bottom + c.down, c.left + c.across,
                             c.right + c.across, nullptr, 0, nullptr),
                  0);
        win_select(w);
        win_draw();
        win_select(nullptr);
        int compared = 0;
        for (int row = std::max(1, c.top); row <= std::min(25, c.bottom); ++row)
            for (int col = std::max(1, c.left); col <= std::min(80, c.right); ++col) {
                if (row == 1 && col == 1) continue;  // the text "x"
                const std::size_t i = static_cast<std::size_t>((row - 1) * plat_rowbytes + (col - 1) * 2);
                ASSERT_EQ(cutscreen[i], ch(row + c.down, col + c.across)) << row << "," << col;
                ASSERT_EQ(cutscreen[i + 1], at(row + c.down, col + c.across)) << row << "," << col;
                ++compared;
            }
        EXPECT_GT(compared, 0);
        win_destroy(w);
        jmp_term();
    }
}

// A box larger than the screen: its border where the screen shows it, the
// inside everywhere else.
TEST_F(preview, a_box_larger_than_the_screen_keeps_its_border_where_it_shows) {
    draw("top=-5\nbottom=10\nleft=-30\nright=110\nimage\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n"
         "                                       x\nentry\ncode\n");
    // Screen rows 1-9 are window rows 7-15 (inside), row 10 its bottom line;
    // columns 1-80 are window columns 32-111 of 141 (all inside the strips).
    for (int row = 1; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            SCOPED_TRACE(testing::Message() << row << "," << col);
            if (row < 10) {
                EXPECT_EQ(ch(row, col), 0);
                EXPECT_EQ(at(row, col), 0x30);
            } else if (row == 10) {
                EXPECT_EQ(ch(row, col), 205);
                EXPECT_EQ(at(row, col), 0x3F);
            } else if (row == 19 && col == 40) {
                EXPECT_EQ(ch(row, col), 'x');
                EXPECT_EQ(at(row, col), 0x30);
            } else {
                EXPECT_EQ(at(row, col), 0x07);
            }
        }

    // Taller and wider from the top left corner: the corner, the top line
    // and the left strip show, the rest is inside.
    plat_test_reset();
    draw("top=1\nbottom=40\nleft=1\nright=120\nimage\n\n\n\n\n\n\n\n\n          x\nentry\ncode\n");
    EXPECT_EQ(ch(1, 2), 201);
    for (int col = 3; col <= 80; ++col) EXPECT_EQ(ch(1, col), 205) << col;
    for (int row = 2; row <= 25; ++row) {
        EXPECT_EQ(ch(row, 2), 186) << row;
        EXPECT_EQ(at(row, 3), 0x3F) << row;
        EXPECT_EQ(at(row, 4), 0x30) << row;
        EXPECT_EQ(at(row, 80), 0x30) << row;
    }
    EXPECT_EQ(ch(9, 11), 'x');
}

}  // namespace
