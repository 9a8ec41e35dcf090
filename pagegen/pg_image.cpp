// pagegen: the image section. The picture of the page gives the positions
// of the item markers, the runs of fixed text and, unless the header gave
// them, the edges of the page box.

#include <cstring>

#include "gen.h"
#include "pg.h"
#include "runtime.h"
#include "win.h"

std::int16_t pg_margin() {
    return win_send(win_probe(win_std2(), 0), win_msg_metric, win_met_leftof);
}

namespace {

// 16-bit arithmetic as the page box keeps it: wraps, never overflows.
std::int16_t pg_add16(std::int16_t a, int b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a + b));
}

struct pg_extent {
    std::int16_t firstrow = 999;
    std::int16_t lastrow = 0;
    std::int16_t firstcol = 999;
    std::int16_t lastcol = 0;
};

void pg_extentstep(pg_extent& x, std::int16_t row, const char* line) {
    if (row > x.lastrow) x.lastrow = row;
    const std::size_t len = std::strlen(line);
    const auto lenc = static_cast<std::int16_t>(len);  // a line holds at most 1023
    if (lenc > x.lastcol) x.lastcol = lenc;
    for (std::size_t i = 0; i < len; ++i) {
        if (line[i] == ' ') continue;
        const auto c = static_cast<std::int16_t>(i + 1);
        if (c < x.firstcol) x.firstcol = c;
        if (row < x.firstrow) x.firstrow = row;
        break;
    }
}

bool pg_isname(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The kind of marker a character starts (pg_markkind), or -1.
int pg_markkindof(char c) {
    const pg_settings& h = pg.hdr;
    if (c == h.entrychr) return pg_mark_entry;
    if (c == h.displaychr) return pg_mark_display;
    if (c == h.markchr) return pg_mark_misc;
    return -1;
}

// Records the markers of the line and blanks them out in place, together
// with the fill characters.
void pg_markerstep(std::int16_t row, char* line) {
    const pg_settings& h = pg.hdr;
    const std::size_t len = std::strlen(line);
    std::size_t i = 0;
    while (i < len) {
        const int kind = pg_markkindof(line[i]);
        if (kind < 0) {
            if (line[i] == h.fillchr) line[i] = ' ';
            ++i;
            continue;
        }
        // The name is the next character; at the end of the line it is the NUL.
        const unsigned char name = static_cast<unsigned char>(line[i + 1]) & 0x7F;
        if (!pg_isname(name)) gen_error("? Marker characters must be '0'-'9', 'a'-'z', 'A'-'Z'.");
        pg_mark& m = pg.marks[kind].at[name];
        if (m.row != 0) gen_error("? Marker already defined");
        // Rows and columns wrap in their 8-bit fields.
        m.row = static_cast<std::uint8_t>(row);
        m.col = static_cast<std::uint8_t>(i + 1);
        // The fill characters after the name, not yet blanked out, give
        // the layout the field's width.
        std::size_t j = i + 2;
        while (j < len && line[j] == h.fillchr && pg_markkindof(line[j]) < 0) ++j;
        pg_layout_mark(kind, name, static_cast<std::int32_t>(i + 1), static_cast<std::int32_t>(j - i - 2));
        line[i] = ' ';
        line[i + 1] = ' ';
        i += 2;
    }
}

// Cuts the line into runs of text: words separated by one or two blanks
// belong to one run, three blanks or more end it.
void pg_textstep(std::int16_t row, const char* line) {
    const std::size_t len = std::strlen(line);
    std::size_t i = 0;
    while (i < len) {
        if (line[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t end;  // one past the run's last non-blank character
        for (;;) {
            while (i < len && line[i] != ' ') ++i;
            end = i;
            std::size_t blanks = 0;
            while (i < len && line[i] == ' ') {
                ++i;
                ++blanks;
            }
            if (i == len || blanks >= 3) break;
        }
        pg_layout_text(line, start, end);
        pg_text* t = pg_append(pg.texts, "? Out of memory reading text in image");
        const std::size_t n = end - start;
        t->text = mem_newbuf(n + 1);
        if (!t->text) gen_error("? Out of memory storing text in image");
        std::memcpy(t->text.get(), line + start, n);
        t->text[n] = '\0';
        t->row = static_cast<std::uint8_t>(row);
        t->col = static_cast<std::uint8_t>(start + 1);
        t->line = gen_firstline;
        i = end;
    }
}

}  // namespace

void pg_image() {
    pg_extent x;
    std::int16_t row = 0;
    gen_rawmode = true;
    for (;;) {
        if (gen_getline() != 0) gen_error("? Unexpected EOF in 'image' section");
        if (str_eq(gen_line, "entry")) {
            pg.kind = pg_kind::entry;
            break;
        }
        if (str_eq(gen_line, "display")) {
            pg.kind = pg_kind::display;
            break;
        }
        row = pg_add16(row, 1);
        pg_layout_line();
        pg_extentstep(x, row, gen_line);
        pg_markerstep(row, gen_line);
        pg_textstep(row, gen_line);
    }
    gen_rawmode = false;

    const pg_settings& h = pg.hdr;
    pg_rect& b = pg.box;
    b.top = h.top != 0 ? h.top : pg_add16(x.firstrow, -1);
    b.bottom = h.bottom != 0 ? h.bottom : pg_add16(x.lastrow, 1);
    if (h.left != 0) {
        b.left = h.left;
    } else {
        b.left = pg_add16(x.firstcol, -pg_margin());
        if (b.left < 2) b.left = 2;
    }
    if (h.right != 0) {
        b.right = h.right;
    } else {
        b.right = pg_add16(x.lastcol, pg_margin());
        if (b.right > 79) b.right = 79;
    }
}
