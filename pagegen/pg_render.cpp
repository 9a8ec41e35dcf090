// pagegen: the three forms of a preview. Text for logs and diffs (the
// characters the screen shows, fields drawn with '_' and '.'), the same
// text with terminal colours, and one standalone HTML document that shows
// the 80 x 25 cells in the PC's palette and cell size, with a tooltip on
// every item's field.

#include <array>
#include <cstdio>
#include <string>

#include "pg.h"
#include "pg_preview.h"

namespace {

// The character the PC screen shows for each byte (code page 437); the
// byte 0 shows as a blank.
constexpr std::uint16_t pg_cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void pg_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character of a cell in the text forms: a field shows where it is.
std::uint32_t pg_textchar(const pg_cell& c) {
    if (c.what == pg_what::entry) return '_';
    if (c.what == pg_what::display) return '.';
    return pg_cp437[c.ch];
}

// The PC's colour numbers (blue is 1, red 4) as the terminal's (red 1,
// blue 4): bits 0 and 2 change places.
int pg_ansicolour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void pg_sgr(std::string& out, std::uint8_t attr) {
    const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    out += "\x1b[0;";
    out += std::to_string((fg & 8) != 0 ? 90 + pg_ansicolour(fg & 7) : 30 + pg_ansicolour(fg));
    out += ';';
    out += std::to_string(40 + pg_ansicolour(bg));
    if ((attr & 0x80) != 0) out += ";5";  // the PC's blink bit
    out += 'm';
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
        for (const pg_cell& c : row) pg_utf8(line, pg_textchar(c));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line;
        out += '\n';
    }
    return out;
}

std::string pg_render_ansi(const pg_picture& pic) {
    std::string out;
    for (const auto& row : pic.cells) {
        int attr = -1;
        for (const pg_cell& c : row) {
            if (c.attr != attr) {
                attr = c.attr;
                pg_sgr(out, c.attr);
            }
            pg_utf8(out, pg_textchar(c));
        }
        out += "\x1b[0m\n";
    }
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
                std::string glyph;
                pg_utf8(glyph, pg_cp437[row[c].ch]);
                pg_escape(out, glyph);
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
