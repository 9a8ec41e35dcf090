// The in-memory screen shown as it is: its cells with their colours, for a
// program that owns the whole terminal (a viewer) and for a picture of the
// screen on standard output.
//
// Each cell's character is the code page 437 glyph the PC screen shows for
// it, as UTF-8 (NUL as a blank), so no byte of the screen reaches the
// terminal raw. Its attribute becomes SGR colours: the low nibble the
// foreground (bit 3 the bright half of the palette), bits 4-6 the
// background, bit 7 blinking, as the PC's text mode shows them. A colour
// sequence is written only where the attribute changes.
//
// Taking the terminal over means its alternate screen with the cursor
// hidden; giving it back leaves the alternate screen with the colours reset
// and the cursor shown, on every way out: plat_show_end, the end of the
// run (plat_start's exit duties) and a termination signal (the layer's
// handler, through plat_show_signal_restore). A stop (the suspend key)
// gives it back too, and the continue after it takes it over again and
// repaints the last picture at once, from the keyboard's handler of the two
// signals: the picture's bytes are kept ready for it, since a handler can
// only write what is prepared.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>

#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_signals.h"

namespace {

constexpr char enter_sequence[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
constexpr char leave_sequence[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Whether the terminal is taken over now. Read by the signal handler.
volatile std::sig_atomic_t taken = 0;
// Whether it is given back for a stop (taken still set): the continue
// takes it over again.
volatile std::sig_atomic_t stopped = 0;

// The bytes of the last picture painted, for the repaint after a stop: room
// for the longest screen (per row its cursor move, per cell a colour
// sequence and a three-byte glyph, the reset at its end). Held back from the
// stop and continue signals while it changes.
constexpr std::size_t longest_picture = plat_rows * (sizeof "\x1b[25;80H" - 1 + plat_cols * (12 + 3) + 4);
char picture[longest_picture];
std::size_t picture_size = 0;

// The PC's colour numbers (blue 1, green 2, cyan 3, red 4, magenta 5,
// brown 6) in the terminal's order (red 1, green 2, yellow 3, blue 4,
// magenta 5, cyan 6).
constexpr char sgr_colour[8] = {'0', '4', '2', '6', '1', '5', '3', '7'};

// All of it to standard output; safe in a signal handler.
void write_out(const char* p, std::size_t n) { plat_write_all(STDOUT_FILENO, p, n); }

void give_back() {
    if (taken == 0) return;
    taken = 0;
    const bool already = stopped != 0;
    stopped = 0;
    if (!already) write_out(leave_sequence, sizeof leave_sequence - 1);
}

void put_number(std::string& out, int n) {
    if (n >= 10) out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
}

// ESC [ 0 ; fg ; bg [; 5] m: every sequence sets the whole attribute.
void put_attribute(std::string& out, std::uint8_t attr) {
    out += "\x1b[0;";
    out += (attr & 0x08) != 0 ? '9' : '3';
    out += sgr_colour[attr & 7];
    out += ";4";
    out += sgr_colour[(attr >> 4) & 7];
    if ((attr & 0x80) != 0) out += ";5";
    out += 'm';
}

}  // namespace

void plat_show_begin() {
    // The handler must never find the sequence half written as given back.
    plat_hold_signals();
    {
        const plat_sigmask no_stop{SIGTSTP, SIGCONT};
        taken = 1;
        stopped = 0;
        picture_size = 0;
        write_out(enter_sequence, sizeof enter_sequence - 1);
    }
    plat_release_signals();
}

void plat_show_end() {
    plat_hold_signals();
    {
        const plat_sigmask no_stop{SIGTSTP, SIGCONT};
        give_back();
    }
    plat_release_signals();
}

void plat_show_atexit() { plat_show_end(); }

void plat_show_signal_restore() { give_back(); }

void plat_show_signal_stop() {
    if (taken == 0 || stopped != 0) return;
    stopped = 1;
    write_out(leave_sequence, sizeof leave_sequence - 1);
}

void plat_show_signal_continue() {
    if (taken == 0 || stopped == 0) return;
    stopped = 0;
    write_out(enter_sequence, sizeof enter_sequence - 1);
    write_out(picture, picture_size);
}

void plat_show_render(const std::uint8_t* cells, std::string& out, const plat_area& area, plat_rowform form) {
    // The area cut to the screen (in a width where no sum overflows).
    const auto cut = [](std::int64_t from, std::int64_t n, int size, int& first, int& end) {
        first = static_cast<int>(std::clamp<std::int64_t>(from, 0, size));
        end = static_cast<int>(std::clamp<std::int64_t>(from + n, 0, size));
    };
    int top = 0, bottom = 0, left = 0, right = 0;
    cut(area.top, area.rows, plat_rows, top, bottom);
    cut(area.left, area.cols, plat_cols, left, right);
    if (top >= bottom || left >= right) return;
    // Each row starts with its colours, so that a line stands by itself
    // (a pager, a search) and a placed row does not lean on the last one.
    for (int r = top; r < bottom; ++r) {
        if (form == plat_rowform::placed) {
            out += "\x1b[";
            put_number(out, r + 1);
            out += ';';
            put_number(out, left + 1);
            out += 'H';
        }
        int last = -1;
        const std::uint8_t* cell = cells + r * plat_rowbytes + left * 2;
        for (int c = left; c < right; ++c, cell += 2) {
            if (cell[1] != last) {
                put_attribute(out, cell[1]);
                last = cell[1];
            }
            out += plat_glyph_utf8(cell[0]);
        }
        out += "\x1b[0m";
        if (form == plat_rowform::lines) out += '\n';
    }
}

void plat_show_paint(const std::uint8_t* cells) {
    std::string out;
    out.reserve(plat_rows * plat_cols * 4);
    plat_show_render(cells, out, plat_area{}, plat_rowform::placed);
    {
        // A picture too long to keep (never, with the glyphs as they are)
        // leaves none: the continue then shows a cleared screen.
        const plat_sigmask no_stop{SIGTSTP, SIGCONT};
        picture_size = out.size() <= sizeof picture ? out.size() : 0;
        std::copy_n(out.data(), picture_size, picture);
    }
    write_out(out.data(), out.size());
}
