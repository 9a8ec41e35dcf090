// pagegen --preview in-process: the page drawn on the in-memory screen as the
// window class tests draw a window of the second standard class, a box past
// the screen's edges cut where the whole window would stand, the layout's
// scan of the image against the image section's own, the widths of the
// fields, the three forms of a picture, and pagegen's options.

#include <cstring>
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

// The layout cuts each image line into runs and markers as the image
// section does, keeping the positions that 8 bits cannot hold and the fill
// characters after each marker.
TEST_F(preview, the_layout_cuts_the_image_as_the_image_section_does) {
    draw("fillchr=.\n"
         "image\n"
         "  Customer: @a......   Zip: @b.\n"
         "Name  Street   City\n"
         "\n"
         "^a^b.. &m  ! note\n"
         "\tTab   Total &z....\n" +
         std::string(250, ' ') + "@c... far\n"
         "entry\n"
         "customer at=a\n"
         "code\n");
    const pg_layout& lay = pg.layout;
    ASSERT_EQ(lay.texts.size(), pg.texts.size());
    for (std::size_t i = 0; i < pg.texts.size(); ++i) {
        SCOPED_TRACE(pg.texts[i]->text.get());
        const pg_layouttext& t = lay.texts[i];
        EXPECT_EQ(static_cast<std::uint8_t>(t.row), pg.texts[i]->row);
        EXPECT_EQ(static_cast<std::uint8_t>(t.col), pg.texts[i]->col);
        EXPECT_EQ(static_cast<std::size_t>(t.len), std::strlen(pg.texts[i]->text.get()));
    }
    struct mark {
        int kind;
        char name;
        std::int32_t row, col, fill;
    };
    const std::vector<mark> marks = {
        {pg_mark_entry, 'a', 1, 13, 6},   {pg_mark_entry, 'b', 1, 29, 1},  {pg_mark_display, 'a', 4, 1, 0},
        {pg_mark_display, 'b', 4, 3, 2},  {pg_mark_misc, 'm', 4, 8, 0},    {pg_mark_misc, 'z', 5, 14, 4},
        {pg_mark_entry, 'c', 6, 251, 3},
    };
    for (const mark& m : marks) {
        SCOPED_TRACE(m.name);
        const pg_layoutmark& l = lay.marks[m.kind][static_cast<int>(m.name)];
        EXPECT_EQ(l.row, m.row);
        EXPECT_EQ(l.col, m.col);
        EXPECT_EQ(l.fill, m.fill);
        EXPECT_EQ(l.line, 2 + m.row);
        EXPECT_EQ(pg.marks[m.kind].at[static_cast<int>(m.name)].col, static_cast<std::uint8_t>(m.col));
    }
    // The run past column 255 keeps its true column; the image section's
    // wraps in 8 bits.
    EXPECT_EQ(lay.texts.back().col, 257);
    EXPECT_EQ(pg.texts.back()->col, 257 - 256);
    ASSERT_EQ(lay.tabs.size(), 1u);
    EXPECT_EQ(lay.tabs[0].row, 5);
    EXPECT_EQ(lay.tabs[0].col, 1);
}

// An item's width: the record field its fld= names, by type, else its
// marker, the marker's name and the fill characters after it.
TEST_F(preview, field_widths_come_from_the_record_else_from_the_marker) {
    write_file(dir / "part.d",
               "prefix=part\n"
               "name typ=st30\ncode typ=rs4\nflag typ=ch\nopened typ=dt\nwhen typ=tm\n"
               "count typ=sh0\namount typ=db2\n"
               "indexes\nkeys\ncode\n");
    const std::string page =
        "prefix=part\n"
        "image\n"
        "@a__ @b @c @d @e @f @g @h @i___ @j ^k__\n"
        "entry\n"
        "name at=a\n"
        "code1 at=b fld=part_fn.code\n"
        "flag at=c\n"
        "opened at=d\n"
        "opened2 at=e fld=part_fn.opened shortyear longyear\n"
        "when at=f\n"
        "count at=g width=5\n"
        "amount at=h\n"
        "other at=i\n"
        "elsewhere at=j fld=cust_fn.name\n"
        "display\n"
        "shown at=k fld=part_fn.name\n"
        "code\n";
    struct width {
        const char* item;
        std::int32_t with_record, without;
    };
    const std::vector<width> widths = {
        {"name", 30, 4},  {"code1", 4, 2}, {"flag", 1, 2},  {"opened", 8, 2},    {"opened2", 10, 2},
        {"when", 7, 2},   {"count", 5, 2}, {"amount", 2, 2}, {"other", 5, 5},    {"elsewhere", 2, 2},
        {"shown", 30, 4},
    };
    for (const bool record : {true, false}) {
        SCOPED_TRACE(record ? "with the record" : "without it");
        plat_test_reset();
        draw(page, record ? std::vector<std::string>{"part.d"} : std::vector<std::string>{});
        for (const width& w : widths) {
            SCOPED_TRACE(w.item);
            const pg_item* item = pg_finditem(w.item);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(pg_itemwidth(*item), record ? w.with_record : w.without);
        }
        jmp_term();
    }
}

// ---- the three forms ------------------------------------------------------------------

pg_picture blank_picture() {
    pg_picture p;
    for (auto& row : p.cells)
        for (pg_cell& c : row) c = pg_cell{0, 0x07, pg_what::screen, nullptr};
    p.name = "p.p";
    return p;
}

TEST(preview_forms, text_shows_the_glyphs_and_the_fields) {
    pg_picture p = blank_picture();
    p.cells[0][0] = {'A', 0x30, pg_what::text, nullptr};
    p.cells[0][1] = {201, 0x3F, pg_what::screen, nullptr};
    p.cells[0][2] = {' ', 0x1F, pg_what::entry, nullptr};
    p.cells[0][3] = {'x', 0x1F, pg_what::entry, nullptr};
    p.cells[0][4] = {' ', 0x71, pg_what::display, nullptr};
    p.cells[0][5] = {0, 0x30, pg_what::screen, nullptr};
    p.cells[0][6] = {9, 0x30, pg_what::text, nullptr};
    p.cells[1][79] = {'z', 0x07, pg_what::text, nullptr};
    p.cells[2][10] = {0xFF, 0x07, pg_what::text, nullptr};  // a no-break space is no blank
    const std::string text = pg_render_text(p);
    std::string want = "A\u2554__. \u25CB\n" + std::string(79, ' ') + "z\n" + std::string(10, ' ') + "\u00A0\n";
    for (int r = 3; r < 25; ++r) want += "\n";
    EXPECT_EQ(text, want);
}

TEST(preview_forms, ansi_gives_each_attribute_its_pc_colours) {
    struct colours {
        std::uint8_t attr;
        const char* sgr;
    };
    const std::vector<colours> table = {
        {0x07, "0;37;40"}, {0x3F, "0;97;46"}, {0x30, "0;30;46"},   {0x1F, "0;97;44"}, {0x71, "0;34;47"},
        {0x31, "0;34;46"}, {0x4E, "0;93;41"}, {0x62, "0;32;43"},   {0x58, "0;90;45"}, {0xF4, "0;31;47;5"},
    };
    for (const colours& c : table) {
        SCOPED_TRACE(static_cast<int>(c.attr));
        pg_picture p = blank_picture();
        for (auto& row : p.cells)
            for (pg_cell& cell : row) cell.attr = c.attr;
        const std::string ansi = pg_render_ansi(p);
        const std::string row = "\x1b[" + std::string(c.sgr) + "m" + std::string(80, ' ') + "\x1b[0m\n";
        std::string want;
        for (int r = 0; r < 25; ++r) want += row;
        EXPECT_EQ(ansi, want);
    }
    // The colour changes only where the attribute does.
    pg_picture p = blank_picture();
    p.cells[0][1] = {'a', 0x30, pg_what::text, nullptr};
    p.cells[0][2] = {'b', 0x30, pg_what::text, nullptr};
    EXPECT_TRUE(pg_render_ansi(p).starts_with("\x1b[0;37;40m \x1b[0;30;46mab\x1b[0;37;40m  "));
}

TEST(preview_forms, html_holds_every_cell_and_each_field_its_item) {
    pg_item item{};
    std::strcpy(item.name, "code");
    item.kind = 'e';
    item.fld = "a<\"b\">&c";
    item.mode = pg_mode_caps;
    pg_picture p = blank_picture();
    p.name = "x&y.p";
    p.cells[3][3] = {'<', 0x30, pg_what::text, nullptr};
    p.cells[3][4] = {' ', 0x1F, pg_what::entry, &item};
    p.cells[3][5] = {' ', 0x1F, pg_what::entry, &item};
    p.cells[4][0] = {0xC9, 0x3F, pg_what::screen, nullptr};
    const std::string html = pg_render_html(p);
    std::size_t cells = 0;
    for (std::size_t at = html.find("<i>"); at != std::string::npos; at = html.find("<i>", at + 1)) ++cells;
    EXPECT_EQ(cells, 2000u);
    EXPECT_NE(html.find("<title>x&amp;y.p: page preview</title>"), std::string::npos);
    EXPECT_NE(html.find(".a3f i{color:#ffffff;background:#00aaaa}"), std::string::npos);
    EXPECT_NE(html.find(".a30 i{color:#000000;background:#00aaaa}"), std::string::npos);
    EXPECT_NE(html.find(".a1f i{color:#ffffff;background:#0000aa}"), std::string::npos);
    EXPECT_EQ(html.find(".a71 i"), std::string::npos);  // only the attributes it uses
    EXPECT_NE(html.find("<i>&lt;</i>"), std::string::npos);
    EXPECT_NE(html.find("<i>\u2554</i>"), std::string::npos);
    // The two cells of the field share one tooltip.
    const std::string title = "title=\"code, entry item&#10;fld=a&lt;&quot;b&quot;&gt;&amp;c&#10;caps\"";
    const std::size_t t = html.find(title);
    ASSERT_NE(t, std::string::npos);
    EXPECT_EQ(html.find("title=", t + 1), std::string::npos);
    EXPECT_EQ(html.substr(html.find('>', t), 19), "><i> </i><i> </i></");
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("http"), std::string::npos);
}

// ---- pagegen's options ---------------------------------------------------------------------

TEST(preview_options, taken_out_before_the_frame_sees_the_command_line) {
    struct line {
        std::vector<std::string> argv;
        std::vector<std::string> rest;  // without argv[0]
        bool preview;
        pg_form form;
        std::vector<std::string> records;
        bool warnings_shown;
    };
    const std::vector<line> lines = {
        {{"cust"}, {"cust"}, false, pg_form::automatic, {}, false},
        {{"--preview", "cust"}, {"cust"}, true, pg_form::automatic, {}, true},
        {{"--preview=html", "--batch", "cust"}, {"--batch", "cust"}, true, pg_form::html, {}, true},
        {{"--preview=ansi", "--no-warnings", "cust"}, {"cust"}, true, pg_form::ansi, {}, false},
        {{"--no-warnings", "--preview=text", "cust"}, {"cust"}, true, pg_form::text, {}, false},
        {{"--record", "a.d", "--record=b", "--preview", "cust"}, {"cust"}, true, pg_form::automatic, {"a.d", "b"},
         true},
        {{"--source-name", "x.p", "--preview", "cust"}, {"--source-name", "x.p", "cust"}, true,
         pg_form::automatic, {}, true},
        {{"--batch", "--warnings", "cust"}, {"--batch", "cust"}, false, pg_form::automatic, {}, true},
        // After the basename, or after "--", nothing is taken.
        {{"cust", "--preview"}, {"cust", "--preview"}, false, pg_form::automatic, {}, false},
        {{"--batch", "cust", "--preview"}, {"--batch", "cust", "--preview"}, false, pg_form::automatic, {}, false},
        {{"--", "--preview"}, {"--", "--preview"}, false, pg_form::automatic, {}, false},
    };
    for (const line& l : lines) {
        std::string shown;
        for (const std::string& w : l.argv) shown += w + " ";
        SCOPED_TRACE(shown);
        plat_test_reset();
        std::vector<std::string> words = {"pagegen"};
        words.insert(words.end(), l.argv.begin(), l.argv.end());
        args a(words);
        const std::vector<char*> rest = pg_options(a.argc(), a.data());
        ASSERT_EQ(rest.back(), nullptr);
        std::vector<std::string> got(rest.begin() + 1, rest.end() - 1);
        EXPECT_EQ(got, l.rest);
        EXPECT_EQ(pg_previewing(), l.preview);
        EXPECT_EQ(pg_previewform(), l.form);
        EXPECT_EQ(pg_recordnames(), l.records);
        EXPECT_EQ(front_warnshown(), l.warnings_shown);
    }
}

}  // namespace
