// Console: characters go straight into the text screen (character bytes only,
// attributes are never touched), the cursor lives inside an output window,
// the wrap is eager and running past the window's end scrolls it. The
// hardware cursor is moved once per operation, never per character.
//
// Everything the console does to the cursor is also reported to the
// platform's renderer, which shows it as text on standard error.
#include "vid.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "num.h"
#include "plat.h"
#include "state.h"

namespace {

constexpr int screen_rows = plat_rows;
constexpr int screen_cols = plat_cols;
constexpr int row_bytes = plat_rowbytes;

}  // namespace

vid_cells vid_screen;
std::uint16_t vid_colour = 0;
std::uint16_t vid_rowbytes = row_bytes;
std::int16_t vid_top = 0;
std::int16_t vid_left = 0;
std::int16_t vid_height = screen_rows;
std::int16_t vid_width = screen_cols;
std::int16_t vid_lastcol = screen_cols - 1;
std::int16_t vid_row = 0;
std::int16_t vid_col = 0;
std::uint16_t vid_offset = 0;
std::int16_t vid_grow = -1;
std::int16_t vid_gcol = -1;
jmp_fn vid_gbefore = jmp_nop;
jmp_fn vid_gafter = jmp_nop;

namespace {

// Window fields set without checks (vid_setwin_raw, vid_sync) can point
// the cursor or a scroll rectangle past the screen; such bytes are skipped
// instead of writing outside the buffer.
bool on_screen(long offset) { return offset >= 0 && offset < plat_screen_bytes; }

// The console writes character bytes through the layer's rows, which may be
// where a deferred scroll keeps them (plat_screen_row).
void put_char_byte(long offset, std::uint8_t c) {
    if (vid_screen.attached() && on_screen(offset)) plat_screen_row(static_cast<int>(offset / row_bytes))[offset % row_bytes] = c;
}

// The character bytes of eight bytes of cells (a cell is character then
// attribute, so the characters are the even bytes), whatever the byte order.
constexpr std::uint64_t char_mask =
    std::endian::native == std::endian::little ? 0x00FF00FF00FF00FFu : 0xFF00FF00FF00FF00u;

// Character bytes of a run of cells; the attribute bytes in between stay.
// Eight bytes (four cells) a step under the mask. from lies after to (rows
// move up), and the bytes are taken in ascending order, so runs that
// overlap by whole rows move correctly too.
void copy_chars(std::uint8_t* to, const std::uint8_t* from, long bytes) {
    long b = 0;
    for (; b + 8 <= bytes; b += 8) {
        std::uint64_t t, f;
        std::memcpy(&f, from + b, 8);
        std::memcpy(&t, to + b, 8);
        t = (t & ~char_mask) | (f & char_mask);
        std::memcpy(to + b, &t, 8);
    }
    for (; b < bytes; b += 2) to[b] = from[b];
}

void clear_chars(std::uint8_t* to, long span) {
    long b = 0;
    for (; b + 8 <= span; b += 8) {
        std::uint64_t t;
        std::memcpy(&t, to + b, 8);
        t &= ~char_mask;
        std::memcpy(to + b, &t, 8);
    }
    for (; b < span; b += 2) to[b] = 0;
}

// Stores n characters into the character bytes of n cells from cell on,
// leaving their attributes.
void put_chars(std::uint8_t* cell, const std::uint8_t* chars, std::size_t n) {
    for (std::size_t j = 0; j < n; ++j) cell[2 * j] = chars[j];
}

// The bytes the console acts on instead of showing them.
constexpr bool is_control(std::uint8_t c) { return c == 8 || c == 10 || c == 11 || c == 12 || c == 13; }

// The end of the plain glyphs (no control byte) among the n bytes at p, none
// of them a NUL. Eight bytes a step while none of them is below 14, which
// holds every control byte; a step that has one goes byte by byte.
std::size_t plain_end(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t x;
        std::memcpy(&x, p + k, 8);
        if (((x - ones * 14) & ~x & highs) != 0) break;
    }
    while (k < n && !is_control(p[k])) ++k;
    return k;
}

void call(jmp_fn hook) {
    if (hook != nullptr) hook();
}

void offset_add(int delta) { vid_offset = static_cast<std::uint16_t>(vid_offset + delta); }

// The cursor goes down one row, scrolling the window on its last row.
void next_row() {
    if (vid_row < vid_height - 1) {
        ++vid_row;
        offset_add(row_bytes);
    } else {
        vid_scroll(1, vid_height, 1, vid_width, 1);
    }
}

// The cursor steps past the glyph it has just written: one column right,
// or, from the last column, at once to the start of the next row (the
// eager wrap). The wrap is the screen's alone: the rendered text goes on in
// the same line, so a line the tool wrote stays one line in a log.
void step_past_glyph() {
    if (vid_col < vid_lastcol) {
        ++vid_col;
        offset_add(2);
        return;
    }
    offset_add(-2 * vid_col);
    vid_col = 0;
    next_row();
}

}  // namespace

vid_cells::operator std::uint8_t*() const { return screen_ != nullptr ? plat_screen() : nullptr; }

void vid_init() {
    const int mode = plat_video_mode();
    vid_screen = plat_screen();
    vid_colour = mode == 7 ? 0 : 1;
    vid_sync();
}

void vid_sync() {
    int r = 0, c = 0;
    plat_get_cursor(&r, &c);
    vid_offset = static_cast<std::uint16_t>(r * row_bytes + c * 2);
    vid_row = static_cast<std::int16_t>(r - vid_top);
    vid_col = static_cast<std::int16_t>(c - vid_left);
}

void vid_getscr(std::int16_t* top, std::int16_t* bottom, std::int16_t* left, std::int16_t* right) {
    if (top) *top = 1;
    if (bottom) *bottom = screen_rows;
    if (left) *left = 1;
    if (right) *right = screen_cols;
}

void vid_getwin(std::int16_t* top, std::int16_t* bottom, std::int16_t* left, std::int16_t* right) {
    if (top) *top = static_cast<std::int16_t>(vid_top + 1);
    if (bottom) *bottom = static_cast<std::int16_t>(vid_top + vid_height);
    if (left) *left = static_cast<std::int16_t>(vid_left + 1);
    if (right) *right = static_cast<std::int16_t>(vid_left + vid_width);
}

void vid_setwin(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right) {
    if (top < 1 || top > screen_rows || bottom < 1 || bottom > screen_rows || bottom < top) return;
    if (left < 1 || left > screen_cols || right < 1 || right > screen_cols || right < left) return;
    vid_setwin_raw(top, bottom, left, right);
    vid_goto(1, 1);
}

void vid_setwin_raw(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right) {
    vid_top = static_cast<std::int16_t>(top - 1);
    vid_height = static_cast<std::int16_t>(bottom - top + 1);
    vid_left = static_cast<std::int16_t>(left - 1);
    vid_width = static_cast<std::int16_t>(right - left + 1);
    vid_lastcol = static_cast<std::int16_t>(right - left);
}

void vid_getcur(std::int16_t* row, std::int16_t* col) {
    int r = 0, c = 0;
    plat_get_cursor(&r, &c);
    if (row) *row = static_cast<std::int16_t>(r - vid_top + 1);
    if (col) *col = static_cast<std::int16_t>(c - vid_left + 1);
}

void vid_goto(std::int16_t row, std::int16_t col) {
    if (row < 1 || row > vid_height || col < 1 || col > vid_width) return;
    vid_row = static_cast<std::int16_t>(row - 1);
    vid_col = static_cast<std::int16_t>(col - 1);
    vid_offset = static_cast<std::uint16_t>((vid_top + vid_row) * row_bytes + (vid_left + vid_col) * 2);
    plat_set_cursor(vid_top + vid_row, vid_left + vid_col);
}

// The screen acts on the five control bytes; the transcript shows each of
// them as its glyph, so that no byte of a text, which may come from an
// input (a log line, a file name), ever moves the cursor of a terminal or
// ends a line there: only the console's own line end (vid_nl) does. A CR is
// held back by the renderer, and dropped when that line end follows it.
void vid_out(std::uint16_t c) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (c) {
    case 8:  // BS: one column left, never onto the line above, nothing erased
        if (vid_col > 0) {
            --vid_col;
            offset_add(-2);
        }
        plat_render(&byte, 1);
        return;
    case 10:  // LF
        next_row();
        plat_render(&byte, 1);
        return;
    case 11:  // VT: one row up, not past the first
        if (vid_row > 0) {
            --vid_row;
            offset_add(-row_bytes);
        }
        plat_render(&byte, 1);
        return;
    case 12:  // FF: one column right, not past the last
        if (vid_col < vid_lastcol) {
            ++vid_col;
            offset_add(2);
        }
        plat_render(&byte, 1);
        return;
    case 13:  // CR
        offset_add(-2 * vid_col);
        vid_col = 0;
        plat_render_cr();
        return;
    default:
        break;
    }
    // Every other byte is a glyph, TAB and BEL included.
    const std::uint8_t glyph = byte;
    const bool guarded = vid_top + vid_row == vid_grow && vid_left + vid_col == vid_gcol;
    if (guarded) call(vid_gbefore);
    put_char_byte(vid_offset, glyph);
    if (guarded) call(vid_gafter);
    plat_render(&glyph, 1);
    step_past_glyph();
}

void vid_putc(std::uint16_t c) {
    vid_out(c);
    vid_curupd();
}

namespace {

// Writes the plain glyphs that begin the n bytes at p (no NUL among them)
// and fit on the cursor's row, all at once, exactly as vid_out would one by
// one; the guarded cell is left to vid_out. The number of bytes written; 0
// when the first byte has to go through vid_out.
std::size_t put_run(const std::uint8_t* p, std::size_t n) {
    if (vid_col < 0 || vid_col > vid_lastcol) return 0;  // a window set without checks
    std::size_t room = static_cast<std::size_t>(vid_lastcol - vid_col) + 1;
    if (vid_top + vid_row == vid_grow && vid_gcol >= vid_left + vid_col) {
        const auto to_guard = static_cast<std::size_t>(vid_gcol - (vid_left + vid_col));
        if (to_guard < room) room = to_guard;
    }
    const std::size_t k = plain_end(p, room < n ? room : n);
    if (k == 0) return 0;
    const long first = vid_offset;
    const long last = first + 2 * static_cast<long>(k - 1);
    if (vid_screen.attached() && on_screen(first) && on_screen(last) && first / row_bytes == last / row_bytes) {
        put_chars(plat_screen_row(static_cast<int>(first / row_bytes)) + first % row_bytes, p, k);
    } else {
        for (std::size_t j = 0; j < k; ++j) put_char_byte(first + 2 * static_cast<long>(j), p[j]);
    }
    plat_render(p, k);
    // Every glyph but the last stepped one column right; the last one steps
    // like any glyph, wrapping when it went into the last column.
    vid_col = static_cast<std::int16_t>(vid_col + static_cast<std::int16_t>(k - 1));
    offset_add(2 * static_cast<int>(k - 1));
    step_past_glyph();
    return k;
}

}  // namespace

void vid_puts(const char* text) {
    if (text != nullptr) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(text);
        const auto* const end = p + std::strlen(text);
        while (p < end) {
            const std::size_t k = is_control(*p) ? 0 : put_run(p, static_cast<std::size_t>(end - p));
            if (k > 0) {
                p += k;
            } else {
                vid_out(*p);
                ++p;
            }
        }
    }
    vid_curupd();
}

// CR and LF on the screen, and the line's end in the transcript.
void vid_nl() {
    offset_add(-2 * vid_col);
    vid_col = 0;
    next_row();
    plat_render_newline();
    vid_curupd();
}

void vid_putline(const char* text) {
    vid_puts(text);
    vid_nl();
}

void vid_putnum(std::int32_t value) {
    // Room for the terminating NUL behind the widest field num_fmt may fill.
    char buf[41];
    num_fmt(value, buf, 40, 10, 0, 1);
    vid_puts(buf);
}

void vid_curupd() { plat_set_cursor(vid_top + vid_row, vid_left + vid_col); }

void vid_scroll(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right,
                std::int16_t count) {
    const int rows = bottom - top + 1;
    if (rows <= 0) return;
    int n = count;
    if (n > rows) n = rows;
    if (n < 0) n = 0;  // a negative count would copy from above the rectangle
    const long first = static_cast<long>(vid_top + top - 1) * row_bytes + (vid_left + left - 1) * 2;
    const int span = (right - left + 1) * 2;

    const int abs_top = vid_top + top - 1, abs_bottom = vid_top + bottom - 1;
    const int abs_left = vid_left + left - 1, abs_right = vid_left + right - 1;
    const bool guarded = vid_grow >= abs_top && vid_grow <= abs_bottom && vid_gcol >= abs_left &&
                         vid_gcol <= abs_right;
    if (guarded) call(vid_gbefore);
    const long last = first + static_cast<long>(rows - 1) * row_bytes + span - 1;
    if (!vid_screen.attached() || span <= 0) {
        if (guarded) call(vid_gafter);
        return;
    }
    if (abs_left == 0 && span == row_bytes && on_screen(first) && on_screen(last)) {
        // Whole rows, as every line end on a window's last row scrolls them:
        // the layer turns its ring, in the same time for any height. A count
        // of 0 moves nothing.
        plat_screen_lift(abs_top, abs_bottom, n);
        if (guarded) call(vid_gafter);
        return;
    }
    std::uint8_t* const screen = vid_screen;  // the deferred rows applied
    if (on_screen(first) && on_screen(last)) {
        // The whole rectangle on the screen: no check per byte.
        std::uint8_t* base = screen + first;
        const long shift = static_cast<long>(n) * row_bytes;
        for (int r = 0; n > 0 && r < rows - n; ++r) {
            std::uint8_t* to = base + static_cast<long>(r) * row_bytes;
            copy_chars(to, to + shift, span);
        }
        for (int r = rows - n; r < rows; ++r) clear_chars(base + static_cast<long>(r) * row_bytes, span);
        if (guarded) call(vid_gafter);
        return;
    }
    const auto char_byte = [screen](long offset) -> std::uint8_t { return on_screen(offset) ? screen[offset] : 0; };
    const auto put_byte = [screen](long offset, std::uint8_t c) {
        if (on_screen(offset)) screen[offset] = c;
    };
    for (int r = 0; r < rows - n; ++r) {
        const long to = first + static_cast<long>(r) * row_bytes;
        const long from = to + static_cast<long>(n) * row_bytes;
        for (int b = 0; b < span; b += 2) put_byte(to + b, char_byte(from + b));
    }
    for (int r = rows - n; r < rows; ++r) {
        const long to = first + static_cast<long>(r) * row_bytes;
        for (int b = 0; b < span; b += 2) put_byte(to + b, 0);
    }
    if (guarded) call(vid_gafter);
}

std::uint16_t vid_markattr(std::uint16_t attr) {
    if (vid_colour) return static_cast<std::uint16_t>((attr & 0xF0) | 4);
    return static_cast<std::uint16_t>(attr | 1);
}

void vid_reset() {
    vid_screen = nullptr;
    vid_colour = 0;
    vid_rowbytes = row_bytes;
    vid_top = 0;
    vid_left = 0;
    vid_height = screen_rows;
    vid_width = screen_cols;
    vid_lastcol = screen_cols - 1;
    vid_row = 0;
    vid_col = 0;
    vid_offset = 0;
    vid_grow = -1;
    vid_gcol = -1;
    vid_gbefore = jmp_nop;
    vid_gafter = jmp_nop;
}

namespace {
const state_resetter vid_resetter{vid_reset};
}  // namespace
