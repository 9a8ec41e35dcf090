// The screen shown as it is: cells rendered as glyphs with SGR colours (a
// table of cells), areas and the two row forms, and a terminal taken over
// and given back on every way out (each in a child process, its standard
// output a file).
#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plat.h"
#include "test_files.h"

namespace {

// Checks the text that cells are rendered to, and the bytes a terminal gets when the screen is
// taken over and given back. The rendering tests compare strings in this process. The terminal
// tests let a child write to a file, which the parent then reads and compares with enter, any
// painted text and leave. So enter (alternate screen, cursor hidden, home, clear) and leave must
// match the platform's sequences byte for byte.
constexpr char enter[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
constexpr char leave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

struct cell {
    std::uint8_t ch;
    std::uint8_t attr;
};

// A screen whose first row starts with these cells (the rest blank on 07).
struct screen {
    std::uint8_t bytes[plat_screen_bytes];
    // Each cell is a character byte followed by its attribute byte, row after row. The given cells
    // overwrite the blanks from the top left and must not outnumber the screen's cells.
    explicit screen(const std::vector<cell>& row = {}) {
        for (int i = 0; i < plat_rows * plat_cols; ++i) {
            bytes[2 * i] = ' ';
            bytes[2 * i + 1] = 0x07;
        }
        int c = 0;
        for (const cell& x : row) {
            bytes[2 * c] = x.ch;
            bytes[2 * c + 1] = x.attr;
            ++c;
        }
    }
    // Nothing is clipped here: the caller keeps row, col and the text inside the screen.
    void put(int row, int col, const char* text, std::uint8_t attr) {
        for (; *text != '\0'; ++text, ++col) {
            bytes[row * plat_rowbytes + col * 2] = static_cast<std::uint8_t>(*text);
            bytes[row * plat_rowbytes + col * 2 + 1] = attr;
        }
    }
};

std::string render(const screen& s, const plat_area& area, plat_rowform form = plat_rowform::lines) {
    std::string out;
    plat_show_render(s.bytes, out, area, form);
    return out;
}

TEST(ShowRender, CellsBecomeGlyphsAndTheirAttributesColours) {
    // The low four bits of an attribute are the foreground, bits 4 to 6 the background. Blue is
    // bit 0 and red bit 2 on the PC but the reverse in SGR, so 0x12 (green on blue) gives 32;44.
    // Foregrounds 8 to 15 use the 90s: 0x1F gives 97;44.
    struct {
        const char* what;
        std::vector<cell> cells;
        const char* shown;
    } cases[] = {
        {"light grey on black", {{'A', 0x07}, {'b', 0x07}}, "\x1b[0;37;40mAb\x1b[0m\n"},
        {"a colour only where the attribute changes",
         {{'A', 0x1F}, {'B', 0x1F}, {'C', 0x4E}, {'D', 0x1F}},
         "\x1b[0;97;44mAB\x1b[0;93;41mC\x1b[0;97;44mD\x1b[0m\n"},
        {"the PC's colour numbers in the terminal's order",
         {{'a', 0x01}, {'b', 0x12}, {'c', 0x23}, {'d', 0x34}, {'e', 0x45}, {'f', 0x56}, {'g', 0x60}},
         "\x1b[0;34;40ma\x1b[0;32;44mb\x1b[0;36;42mc\x1b[0;31;46md\x1b[0;35;41me\x1b[0;33;45mf"
         "\x1b[0;30;43mg\x1b[0m\n"},
        {"bit 7 blinks", {{'x', 0x8F}, {'y', 0xF0}}, "\x1b[0;97;40;5mx\x1b[0;30;47;5my\x1b[0m\n"},
        {"code page 437 glyphs, NUL a blank",
         {{0x00, 0x07}, {0xC9, 0x07}, {0xCD, 0x07}, {0x01, 0x07}, {0x1B, 0x07}, {0x0A, 0x07}, {0xE1, 0x07},
          {0xFF, 0x07}},
         "\x1b[0;37;40m \u2554\u2550\u263A\u2190\u25D9\u00DF\u00A0\x1b[0m\n"},
    };
    for (const auto& c : cases) {
        const screen s(c.cells);
        // The area is exactly as wide as the case's cells, so the blanks after them stay out of
        // the expected text.
        EXPECT_EQ(render(s, {0, 0, 1, static_cast<int>(c.cells.size())}), c.shown) << c.what;
    }
}

TEST(ShowRender, AreasAreCutToTheScreenInBothRowForms) {
    screen s;
    s.put(1, 2, "abc", 0x1E);
    s.put(2, 2, "de", 0x70);
    s.put(24, 78, "yz", 0x4F);
    std::string out = "kept ";
    // Called directly, since render starts from an empty string and could not show that the text
    // is appended.
    plat_show_render(s.bytes, out, {1, 2, 2, 3});
    EXPECT_EQ(out, "kept \x1b[0;93;44mabc\x1b[0m\n\x1b[0;30;47mde\x1b[0;37;40m \x1b[0m\n")
        << "appended; each row starts with its colours";
    // The cursor position counts from 1, so row 1, column 2 becomes 2;3, and no line feeds are
    // written.
    EXPECT_EQ(render(s, {1, 2, 2, 3}, plat_rowform::placed),
              "\x1b[2;3H\x1b[0;93;44mabc\x1b[0m\x1b[3;3H\x1b[0;30;47mde\x1b[0;37;40m \x1b[0m");
    EXPECT_EQ(render(s, {24, 78, 5, 5}), "\x1b[0;97;41myz\x1b[0m\n") << "past the last row and column";
    // The area is cut, not moved: of rows and columns -1 and 0 only the cell at 0, 0 remains.
    EXPECT_EQ(render(s, {-1, -1, 2, 2}), "\x1b[0;37;40m \x1b[0m\n") << "before the first";
    EXPECT_EQ(render(s, {25, 0, 1, 80}), "");
    EXPECT_EQ(render(s, {0, 10, 1, 0}), "");
    // 24 + INT_MAX does not fit an int, so the cut cannot rest on that sum.
    EXPECT_EQ(render(s, {24, 79, INT_MAX, INT_MAX}), "\x1b[0;97;41mz\x1b[0m\n") << "no sum overflows";

    const std::string whole = render(s, {});
    EXPECT_EQ(std::count(whole.begin(), whole.end(), '\n'), plat_rows);
    const std::string line = "\x1b[0;37;40m" + std::string(plat_cols, ' ') + "\x1b[0m\n";
    EXPECT_EQ(whole.substr(0, line.size()), line);
}

// The terminal's side, in a child whose standard output is a file.
class ShowTerminal : public ::testing::Test {
protected:
    // The fast style forks without running the test again, so the child shares the fixture's out_
    // path with the parent.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
    // In the child: standard output to the file.
    void to_file() {
        const int fd = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failure here ends with status 3, which no test expects.
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) std::_Exit(3);
        ::close(fd);
    }
    std::string written() const { return test_support::read_file(out_); }
    test_support::scratch_dir dir_{"plat_show"};
    // Built from dir_, so it must stay declared after it.
    std::string out_ = (dir_ / "out").string();
};

// The second plat_show_end must write nothing, or leave would appear twice in the file.
TEST_F(ShowTerminal, TakenOverPaintedAndGivenBackOnce) {
    EXPECT_EXIT(
        {
            to_file();
            screen s({{'H', 0x1F}, {'i', 0x1F}});
            plat_show_begin();
            plat_show_paint(s.bytes);
            plat_show_end();
            plat_show_end();
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "");
    // The child's memory is gone, so the parent renders the same cells again for the comparison.
    screen s({{'H', 0x1F}, {'i', 0x1F}});
    std::string painted;
    plat_show_render(s.bytes, painted, {}, plat_rowform::placed);
    EXPECT_EQ(written(), enter + painted + leave);
    const std::string first_row = "\x1b[1;1H\x1b[0;97;44mHi\x1b[0;37;40m" + std::string(78, ' ') + "\x1b[0m\x1b[2;1H";
    EXPECT_EQ(painted.substr(0, first_row.size()), first_row);
}

// There is no plat_show_end here: leave has to be written during std::exit, which runs exit
// handlers where std::_Exit would not.
TEST_F(ShowTerminal, GivenBackAtTheEndOfTheRun) {
    EXPECT_EXIT(
        {
            to_file();
            plat_start();
            plat_show_begin();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(written(), std::string(enter) + leave);
}

// The signal must still be what ends the child; if raise returned, status 4 would fail the test.
// Each round truncates the file, so the second signal is judged on its own output.
TEST_F(ShowTerminal, GivenBackBeforeATerminationSignalEndsTheRun) {
    for (const int sig : {SIGTERM, SIGHUP}) {
        EXPECT_EXIT(
            {
                to_file();
                plat_signal_install();
                plat_show_begin();
                ::raise(sig);
                std::_Exit(4);
            },
            testing::KilledBySignal(sig), "")
            << sig;
        EXPECT_EQ(written(), std::string(enter) + leave) << sig;
    }
}

}  // namespace
