// pagegen: the three forms of a preview. Text for logs and diffs (the
// characters the screen shows, fields drawn with '_' and '.'), the same
// text with terminal colours, and one standalone HTML document that shows
// the 80 x 25 cells in the PC's palette and cell size, with a tooltip on
// every item's field. The glyphs are the platform layer's code page 437
// table, and the coloured text is the layer's own rendering of a screen.

#include <array>
#include <cstdio>
#include <string>

#include "pg.h"
#include "pg_preview.h"
#include "plat.h"

namespace {

static_assert(pg_rows == plat_rows && pg_cols == plat_cols, "the picture is the screen's size");

// The byte a cell shows in the text forms: a field shows where it is.
std::uint8_t pg_textbyte(const pg_cell& c) {
    if (c.what == pg_what::entry) return '_';
    if (c.what == pg_what::display) return '.';
    return c.ch;
}

// The 16 colours of the PC palette.
constexpr std::array<const char*, 16> pg_palette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

void pg_escape(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
}

std::string pg_hex2(std::uint8_t v) {
    char b[3];
    std::snprintf(b, sizeof b, "%02x", v);
    return b;
}

}  // namespace

std::string pg_render_text(const pg_picture& pic) {
    std::string out;
    for (const auto& row : pic.cells) {
        std::string line;
        for (const pg_cell& c : row) line += plat_glyph_utf8(pg_textbyte(c));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

std::string pg_render_ansi(const pg_picture& pic) {
    // The screen's cells as the text form shows them, in the layer's colours.
    std::uint8_t cells[plat_screen_bytes];
    for (int r = 0; r < pg_rows; ++r)
        for (int c = 0; c < pg_cols; ++c) {
            cells[r * plat_rowbytes + c * 2] = pg_textbyte(pic.cells[r][c]);
            cells[r * plat_rowbytes + c * 2 + 1] = pic.cells[r][c].attr;
        }
    std::string out;
    plat_show_render(cells, out);
    return out;
}

std::string pg_describe(const pg_item& item) {
    std::string d = item.name;
    d += item.kind == 'e' ? ", entry item" : ", display item";
    d += "\nfld=";
    d += item.fld;
    std::string opts;
    const auto add = [&opts](std::string_view word) {
        if (!opts.empty()) opts += ' ';
        opts += word;
    };
    static const struct {
        std::uint16_t bit;
        const char* word;
    } switches[] = {{pg_mode_nochg, "nochg"},   {pg_mode_autotable, "autotable"}, {pg_mode_caps, "caps"},
                    {pg_mode_single, "single"}, {pg_mode_alpha, "alpha"},         {pg_mode_noblank, "noblank"}};
    for (const auto& s : switches)
        if ((item.mode & s.bit) != 0) add(s.word);
    // The options as written: the item's list runs from the newest.
    std::vector<const pg_opt*> list;
    for (const pg_opt* o = item.opts; o != nullptr; o = o->next) list.insert(list.begin(), o);
    static const char* const words[pg_nopttypes] = {
        "before=", "after=", "input=", "display=", "clear=",  "init=",   "initstr=", "allow=",
        "",        "table=", "",       "alwdst=",  "alwrec=", "alwopt=", "subscr=",
    };
    for (const pg_opt* o : list) {
        if (o->type == pg_num) {
            if (o->width != 255) add("width=" + std::to_string(o->width));
            if (o->places != 255) add("places=" + std::to_string(o->places));
            if ((o->flags & pg_num_dollar) != 0) add("dollar");
            if ((o->flags & pg_num_comma) != 0) add("comma");
        } else if (o->type == pg_cod) {
            add(o->year != 0 ? "longyear" : "shortyear");
        } else if (o->type < pg_nopttypes) {
            add(std::string(words[o->type]) + o->text);
        }
    }
    if (!opts.empty()) d += "\n" + opts;
    return d;
}

std::string pg_render_html(const pg_picture& pic) {
    bool used[256] = {};
    for (const auto& row : pic.cells)
        for (const pg_cell& c : row) used[c.attr] = true;

    std::string out =
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<title>";
    pg_escape(out, pic.name);
    out +=
        ": page preview</title>\n"
        "<style>\n"
        "body{margin:0;background:#2e2e2e}\n"
        // A text screen: 80 x 25 cells of 9 x 16 pixels.
        ".screen{display:grid;grid-template-columns:repeat(80,9px);grid-template-rows:repeat(25,16px);"
        "width:720px;height:400px;overflow:hidden;"
        "font:15px/16px \"DejaVu Sans Mono\",\"Liberation Mono\",\"Courier New\",monospace}\n"
        ".screen span{display:contents}\n"
        ".screen i{display:block;overflow:hidden;font-style:normal;text-align:center;white-space:pre;"
        "cursor:default}\n";
    bool blink = false;
    for (int a = 0; a < 256; ++a) {
        if (!used[a]) continue;
        const auto attr = static_cast<std::uint8_t>(a);
        out += ".a" + pg_hex2(attr) + " i{color:" + pg_palette[attr & 0x0F] + ";background:" +
               pg_palette[(attr >> 4) & 0x07];
        if ((attr & 0x80) != 0) {
            out += ";animation:blink 1s step-end infinite";
            blink = true;
        }
        out += "}\n";
    }
    if (blink) out += "@keyframes blink{50%{color:transparent}}\n";
    out +=
        "</style>\n"
        "</head>\n"
        "<body>\n"
        "<div class=\"screen\">\n";
    for (const auto& row : pic.cells) {
        for (int c = 0; c < pg_cols;) {
            const pg_cell& first = row[c];
            out += "<span class=\"a" + pg_hex2(first.attr) + "\"";
            if (first.item != nullptr) {
                out += " title=\"";
                pg_escape(out, pg_describe(*first.item));
                out += "\"";
            }
            out += ">";
            for (; c < pg_cols && row[c].attr == first.attr && row[c].item == first.item; ++c) {
                out += "<i>";
                pg_escape(out, plat_glyph_utf8(row[c].ch));
                out += "</i>";
            }
            out += "</span>";
        }
        out += "\n";
    }
    out +=
        "</div>\n"
        "</body>\n"
        "</html>\n";
    return out;
}
