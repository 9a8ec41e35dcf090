// The text screen of the Linux layer: an in-memory grid of 25 x 80 cells that
// the console writes into, a hardware cursor that is just a row/column pair,
// and the rendering of console output as plain text on standard error.
//
// Rendering rules. A glyph byte becomes its code page 437 character in UTF-8,
// so no byte taken from an input file ever reaches the terminal raw. A move to
// the next row is one '\n'. A CR is held back: when the newline follows it is
// dropped (a log gets plain LF lines); anything else first lets it out as
// '\r', but only on a terminal. BS, VT and FF motions become ANSI cursor
// moves on a terminal and nothing otherwise.
#include <array>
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
int cursor_row = plat_rows - 1;
int cursor_col = 0;

// Console output waiting for plat_flush.
std::string out_buffer;
bool tty = false;
bool cr_pending = false;

// Off a terminal, output is written out in pieces of about this size even
// between flushes, so a long run without key waits does not grow the buffer
// without bound; on a terminal each line goes out at its end.
constexpr std::size_t flush_threshold = 8192;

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

std::string utf8(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

const std::array<std::string, 256> glyph_table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; ++b) t[static_cast<std::size_t>(b)] = utf8(cp437[b]);
    return t;
}();

const std::array<std::string, 256>& glyphs() { return glyph_table; }

std::string& sink() { return plat_hooks.transcript != nullptr ? *plat_hooks.transcript : out_buffer; }

void write_all(int fd, const char* p, std::size_t n) {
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

void drain() {
    if (plat_hooks.transcript != nullptr || out_buffer.empty()) return;
    write_all(2, out_buffer.data(), out_buffer.size());
    out_buffer.clear();
}

// A held-back CR that is not followed by the newline.
void release_cr() {
    if (!cr_pending) return;
    cr_pending = false;
    if (tty) sink() += '\r';
}

void maybe_drain() {
    if (out_buffer.size() >= flush_threshold) drain();
}

}  // namespace

std::uint8_t* plat_screen() { return screen; }

int plat_video_mode() { return plat_hooks.mono ? 7 : 3; }

void plat_get_cursor(int* row, int* col) {
    if (row) *row = cursor_row;
    if (col) *col = cursor_col;
}

void plat_set_cursor(int row, int col) {
    cursor_row = row;
    cursor_col = col;
}

void plat_render_glyph(std::uint8_t byte) {
    release_cr();
    std::string& out = sink();
    if (byte > 0x20 && byte < 0x7F) out += static_cast<char>(byte);
    else out += glyph_table[byte];
    maybe_drain();
}

void plat_render_text(const char* text, std::size_t n) {
    if (n == 0) return;
    release_cr();
    std::string& out = sink();
    for (std::size_t i = 0; i < n; ++i) {
        const auto byte = static_cast<std::uint8_t>(text[i]);
        if (byte < 0x20 || byte == 0x7F) out += glyph_table[byte];
        else out += static_cast<char>(byte);
    }
    maybe_drain();
}

void plat_render_glyphs(const std::uint8_t* bytes, std::size_t n) {
    if (n == 0) return;
    release_cr();
    std::string& out = sink();
    std::size_t i = 0;
    while (i < n) {
        // Printable ASCII is its own UTF-8: taken as one piece.
        std::size_t j = i;
        while (j < n && static_cast<std::uint8_t>(bytes[j] - 0x20) < 0x5F) ++j;
        if (j > i) {
            out.append(reinterpret_cast<const char*>(bytes + i), j - i);
            i = j;
            continue;
        }
        out += glyph_table[bytes[i]];
        ++i;
    }
    maybe_drain();
}

void plat_render_newline() {
    cr_pending = false;
    sink() += '\n';
    // Someone may be watching a terminal: every finished line shows at once,
    // so a slow or blocked run is never silent. Elsewhere (a log, a pipe)
    // lines are gathered into larger writes.
    if (tty) drain();
    else maybe_drain();
}

void plat_render_cr() {
    // Off a terminal a CR never shows, so there is nothing to hold back.
    if (tty) {
        release_cr();
        cr_pending = true;
    }
}

void plat_render_motion(plat_motion m) {
    release_cr();
    if (!tty) return;
    switch (m) {
    case plat_motion::left: sink() += "\x1b[D"; break;
    case plat_motion::up: sink() += "\x1b[A"; break;
    case plat_motion::right: sink() += "\x1b[C"; break;
    }
    maybe_drain();
}

void plat_flush() {
    // Someone is about to look (a key wait, a child, the end): a CR that
    // has waited for a newline in vain must move the terminal cursor now.
    release_cr();
    drain();
}

bool plat_render_is_tty() { return tty; }
void plat_render_set_tty(bool t) {
    tty = t;
    if (!tty) cr_pending = false;
}

const std::string& plat_cp437_utf8(std::uint8_t byte) { return glyphs()[byte]; }

std::uint8_t plat_cp437_from_unicode(std::uint32_t code_point) {
    for (int b = 0x80; b < 0x100; ++b)
        if (cp437[b] == code_point) return static_cast<std::uint8_t>(b);
    return 0;
}

void plat_screen_reset() {
    std::memset(screen, 0, sizeof screen);
    cursor_row = plat_rows - 1;
    cursor_col = 0;
    out_buffer.clear();
    tty = false;
    cr_pending = false;
}
