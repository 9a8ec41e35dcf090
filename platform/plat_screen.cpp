// The text screen of the Linux layer: an in-memory grid of 25 x 80 cells that
// the console writes into, a hardware cursor that is just a row/column pair,
// and the rendering of console output as plain text on standard error.
//
// Rendering rules. The glyph bytes of a line are gathered and the line is
// judged when it ends: a line that is well-formed UTF-8 with no C1 control
// (U+0080-U+009F) and no bidirectional or invisible format character (which
// could make a terminal show the line's text in another order, or hide a
// part of it) is written as that UTF-8, any other line byte by byte as the
// code page 437 characters the PC screen shows; in both, a control byte
// shows as its glyph, so no byte taken from an input file ever reaches the
// terminal raw, on a terminal as in a pipe. Only the console's line end
// writes '\n': the console's eager wrap at column 80 writes nothing, so a
// line the tool wrote stays one line in a log. A CR is held back: when the
// line end follows it is dropped (a log gets plain LF lines); anything else
// first lets it out as its glyph.
//
// Memory. Both buffers are fixed arrays, so rendering never allocates: a
// report about running out of memory is always shown. A line longer than
// the line buffer is judged on its first buffer-full, and the rest of it is
// shown as that part was (in the UTF-8 way, a byte that is no part of a
// well-formed character still shows as its code page 437 glyph). A line is
// also judged in parts where something must be shown before it ends (a key
// wait, a child process, the end of the run); its first part decides for
// the rest in the same way.
#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

#include <poll.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_seam.h"

namespace {

std::uint8_t screen[plat_screen_bytes];

// Rows the console scrolls are held as a ring while it scrolls them: a band
// of whole rows whose character bytes live in the ring instead of the
// screen, band row r in ring row (first + r) % rows. A scroll by one row
// turns the ring by one row and clears the row that comes in at the bottom,
// whatever the band's height, so listing lines costs what writing them
// costs. The screen's own character bytes of the band are stale until
// someone asks for the screen (plat_screen), which puts the ring's back;
// attributes never move on a scroll, so they stay in the screen, and the
// ring's attribute bytes mean nothing.
struct row_ring {
    int top = 0;   // the band's first screen row
    int rows = 0;  // its height; 0: no band, the screen holds everything
    int first = 0;
    std::uint8_t cells[plat_rows][plat_rowbytes];
};
row_ring ring;

// The character bytes of a run of cells (the even bytes) from one row of
// cells to another, the attribute bytes of the target staying: eight bytes
// (four cells) a step under a mask.
constexpr std::uint64_t char_mask =
    std::endian::native == std::endian::little ? 0x00FF00FF00FF00FFu : 0xFF00FF00FF00FF00u;
void copy_chars(std::uint8_t* to, const std::uint8_t* from) {
    static_assert(plat_rowbytes % 8 == 0);
    for (int b = 0; b < plat_rowbytes; b += 8) {
        std::uint64_t t, f;
        std::memcpy(&f, from + b, 8);
        std::memcpy(&t, to + b, 8);
        t = (t & ~char_mask) | (f & char_mask);
        std::memcpy(to + b, &t, 8);
    }
}

// The ring's rows back into the screen; no band afterwards.
void settle() {
    if (ring.rows == 0) return;
    for (int r = 0; r < ring.rows; ++r)
        copy_chars(screen + (ring.top + r) * plat_rowbytes, ring.cells[(ring.first + r) % ring.rows]);
    ring.rows = 0;
}

int cursor_row = plat_rows - 1;
int cursor_col = 0;

bool tty = false;
bool cr_pending = false;

// The glyph bytes of the line being written, not yet rendered. 64 KiB holds
// the longest line a tool lists whole.
constexpr std::size_t line_cap = 65536;
std::uint8_t line_buf[line_cap];
std::size_t line_len = 0;

// How the current line is shown: not yet decided, as UTF-8, or as code page
// 437 byte by byte.
enum class line_form { open, utf8, cp437 };
line_form form = line_form::open;

// Rendered text waiting to be written to stderr. It goes out when it is
// full, at the end of each line on a terminal, and at every flush.
constexpr std::size_t out_cap = 16384;
char out_buf[out_cap];
std::size_t out_len = 0;

// Code page 437: the character the PC screen shows for each byte.
constexpr std::uint16_t cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// A code point as UTF-8 (code page 437 needs at most three bytes).
struct glyph_text {
    char bytes[3];
    std::uint8_t size;
};
constexpr glyph_text utf8_of(std::uint32_t cp) {
    if (cp < 0x80) return {{static_cast<char>(cp), 0, 0}, 1};
    if (cp < 0x800)
        return {{static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F)), 0}, 2};
    return {{static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
             static_cast<char>(0x80 | (cp & 0x3F))},
            3};
}
constexpr std::array<glyph_text, 256> glyph_table = [] {
    std::array<glyph_text, 256> t{};
    for (std::size_t b = 0; b < 256; ++b) t[b] = utf8_of(cp437[b]);
    return t;
}();

void drain() {
    if (out_len == 0) return;
    plat_write_all(2, out_buf, out_len);
    out_len = 0;
}

// Rendered bytes on their way out (into a test's transcript instead, where
// one is set).
void put(const char* p, std::size_t n) {
    if (plat_hooks.transcript != nullptr) {
        plat_hooks.transcript->append(p, n);
        return;
    }
    while (n > 0) {
        if (out_len == out_cap) drain();
        const std::size_t k = n < out_cap - out_len ? n : out_cap - out_len;
        std::memcpy(out_buf + out_len, p, k);
        out_len += k;
        p += k;
        n -= k;
    }
}
void put(char c) { put(&c, 1); }

void put_glyph(std::uint8_t b) { put(glyph_table[b].bytes, glyph_table[b].size); }

// Whether the well-formed three bytes at p are a bidirectional or invisible
// format character: U+200B-U+200F (zero widths, the directional marks),
// U+2028-U+202E (line and paragraph separators, embeddings and overrides),
// U+2066-U+2069 (isolates) or U+FEFF (zero-width no-break space).
bool format_character(const std::uint8_t* p) {
    const std::uint32_t cp = (static_cast<std::uint32_t>(p[0] & 0x0F) << 12) |
                             (static_cast<std::uint32_t>(p[1] & 0x3F) << 6) | (p[2] & 0x3Fu);
    return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// The bytes of the UTF-8 character at p, of the n there are: 1 to 4 for a
// well-formed character that is no C1 control and no format character
// (format_character), 0 for anything else. *cut is
// set when the bytes begin a well-formed character that n cuts short.
std::size_t utf8_size(const std::uint8_t* p, std::size_t n, bool* cut) {
    *cut = false;
    const std::uint8_t b = p[0];
    if (b < 0x80) return 1;
    std::size_t size;
    std::uint8_t lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        size = 2;
        if (b == 0xC2) lo = 0xA0;  // C2 80-9F: the C1 controls
    } else if (b >= 0xE0 && b <= 0xEF) {
        size = 3;
        if (b == 0xE0) lo = 0xA0;       // no overlong form
        else if (b == 0xED) hi = 0x9F;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        size = 4;
        if (b == 0xF0) lo = 0x90;
        else if (b == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k < size; ++k) {
        if (k == n) {
            *cut = true;
            return 0;
        }
        const std::uint8_t c = p[k];
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
    }
    if (size == 3 && format_character(p)) return 0;
    return size;
}

// The first bytes of the line buffer that can be rendered now. Unless the
// line is ending, a character cut short by the end of what is gathered
// waits for its other bytes, in the UTF-8 form or while undecided.
std::size_t ready_bytes(bool ending) {
    if (ending || form == line_form::cp437) return line_len;
    std::size_t i = line_len;
    // A cut character starts in the last three bytes.
    for (std::size_t back = 1; back <= 3 && back <= line_len; ++back) {
        const std::uint8_t b = line_buf[line_len - back];
        if (b < 0x80) break;
        if (b >= 0xC0) {
            bool cut = false;
            utf8_size(line_buf + line_len - back, back, &cut);
            if (cut) i = line_len - back;
            break;
        }
    }
    return i;
}

bool well_formed(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n;) {
        bool cut = false;
        const std::size_t k = utf8_size(p + i, n - i, &cut);
        if (k == 0) return false;
        i += k;
    }
    return true;
}

// The end of the printable ASCII from p[i] on (of n bytes). Such a byte is
// its own UTF-8 and its own glyph, so a run of them goes out in one piece.
// Eight bytes a step while none of them is below 0x20 or from 0x7F on.
std::size_t printable_end(const std::uint8_t* p, std::size_t i, std::size_t n) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + i, 8);
        const std::uint64_t low = (x - ones * 0x20) & ~x;
        const std::uint64_t high = (x + ones) | x;
        if (((low | high) & highs) != 0) break;
    }
    while (i < n && static_cast<std::uint8_t>(p[i] - 0x20) < 0x5F) ++i;
    return i;
}

// Renders what the line buffer holds that can be rendered, deciding the
// line's form first if it is not decided. ending: the line ends here (or
// something must be shown now), so nothing is kept back.
void render_line(bool ending) {
    const std::size_t n = ready_bytes(ending);
    if (n == 0 && !ending) return;
    const std::uint8_t* p = line_buf;
    std::size_t i = 0;
    // Most lines are nothing but printable ASCII: only what follows the run
    // a line begins with is looked at for its form.
    if (form == line_form::open && n > 0) {
        i = printable_end(p, 0, n);
        form = well_formed(p + i, n - i) ? line_form::utf8 : line_form::cp437;
        put(reinterpret_cast<const char*>(p), i);
    }
    while (i < n) {
        if (const std::size_t j = printable_end(p, i, n); j > i) {
            put(reinterpret_cast<const char*>(p + i), j - i);
            i = j;
            continue;
        }
        if (form == line_form::utf8 && p[i] >= 0x80) {
            bool cut = false;
            if (const std::size_t k = utf8_size(p + i, n - i, &cut); k > 0) {
                put(reinterpret_cast<const char*>(p + i), k);
                i += k;
                continue;
            }
        }
        put_glyph(p[i]);
        ++i;
    }
    // What waits for the rest of its character moves to the front.
    if (n == 0) return;
    std::copy(line_buf + n, line_buf + line_len, line_buf);
    line_len -= n;
}

// Adds bytes to the line being gathered.
void gather(const std::uint8_t* bytes, std::size_t n) {
    while (n > 0) {
        if (line_len == line_cap) render_line(false);
        const std::size_t k = n < line_cap - line_len ? n : line_cap - line_len;
        std::memcpy(line_buf + line_len, bytes, k);
        line_len += k;
        bytes += k;
        n -= k;
    }
}

// A held-back CR that the line's end did not follow: its glyph.
void release_cr() {
    if (!cr_pending) return;
    cr_pending = false;
    static constexpr std::uint8_t cr = 13;
    gather(&cr, 1);
}

}  // namespace

void plat_write_all(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pf{fd, POLLOUT, 0};
            if (::poll(&pf, 1, 1000) <= 0) return;
        } else {
            return;  // nowhere to show it; the console has no error results
        }
    }
}

std::uint8_t* plat_screen() {
    settle();
    return screen;
}

std::uint8_t* plat_screen_row(int row) {
    if (const int r = row - ring.top; r >= 0 && r < ring.rows) {
        const int i = ring.first + r;
        return ring.cells[i < ring.rows ? i : i - ring.rows];
    }
    return screen + row * plat_rowbytes;
}

void plat_screen_lift(int top, int bottom, int count) {
    const int rows = bottom - top + 1;
    if (top < 0 || bottom >= plat_rows || rows <= 0 || count <= 0) return;
    if (ring.rows != rows || ring.top != top) {
        // Another band: the old one goes back, and the new one starts as the
        // screen's rows are now.
        settle();
        std::memcpy(ring.cells[0], screen + top * plat_rowbytes, static_cast<std::size_t>(rows) * plat_rowbytes);
        ring.top = top;
        ring.rows = rows;
        ring.first = 0;
    }
    if (count > rows) count = rows;
    for (int k = 0; k < count; ++k) {
        // The band's first row is dropped and comes back, blank, as its last.
        std::memset(ring.cells[ring.first], 0, plat_rowbytes);
        ring.first = ring.first + 1 < rows ? ring.first + 1 : 0;
    }
}

int plat_video_mode() { return plat_hooks.mono ? 7 : 3; }

void plat_get_cursor(int* row, int* col) {
    if (row) *row = cursor_row;
    if (col) *col = cursor_col;
}

void plat_set_cursor(int row, int col) {
    cursor_row = row;
    cursor_col = col;
}

// Text beside the screen goes into the same line as the glyphs, so that it is
// shown by the same rule: a line that is valid UTF-8 as it is, any other
// line byte by byte as code page 437.
void plat_render(const void* glyphs, std::size_t n) {
    if (n == 0) return;
    release_cr();
    gather(static_cast<const std::uint8_t*>(glyphs), n);
}

void plat_render_newline() {
    render_line(true);
    form = line_form::open;
    cr_pending = false;
    put('\n');
    // Someone may be watching a terminal: every finished line shows at once,
    // so a slow or blocked run is never silent. Elsewhere (a log, a pipe)
    // lines are gathered into larger writes.
    if (tty) drain();
}

void plat_render_cr() {
    release_cr();
    cr_pending = true;
}

void plat_flush() {
    // Someone is about to look (a key wait, a child, the end): the line so
    // far shows. A held CR waits on: it shows nothing yet either way.
    render_line(true);
    drain();
}

void plat_render_settle() { render_line(true); }

void plat_render_set_tty(bool t) { tty = t; }

std::string_view plat_glyph_utf8(std::uint8_t byte) { return {glyph_table[byte].bytes, glyph_table[byte].size}; }

std::uint8_t plat_cp437_from_unicode(std::uint32_t code_point) {
    for (int b = 0x80; b < 0x100; ++b)
        if (cp437[b] == code_point) return static_cast<std::uint8_t>(b);
    return 0;
}

void plat_screen_reset() {
    std::memset(screen, 0, sizeof screen);
    ring.rows = 0;
    cursor_row = plat_rows - 1;
    cursor_col = 0;
    line_len = 0;
    form = line_form::open;
    out_len = 0;
    tty = false;
    cr_pending = false;
}
