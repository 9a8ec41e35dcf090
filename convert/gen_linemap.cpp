// Converter frame: the line map of --line-directives, the prefix maps of
// --line-prefix-map and the names the directives show.
//
// For each output the map counts the line feeds written, and remembers
// whether the compiler, reading the file up to here, counts the lines of the
// definition (after a directive that named it) or the file's own. A line
// that carries the author's text (gen_from) is put behind a directive to its
// definition line unless the compiler's count already gives it that line;
// the first own line after such lines (gen_own) behind one back to the
// file's own line number. A line that the previous one continues with a
// backslash gets no directive: the compiler would splice the directive
// into that line.

#include "gen_linemap.h"

#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "front.h"
#include "state.h"

namespace {

struct gen_outmap {
    std::int64_t lines = 0;       // line feeds written
    char last = '\n';             // the last byte written (a line end before any)
    bool spliced = false;         // the last line written ends with a backslash
    const char* room = nullptr;   // handed out by extend, counted at the next call
    std::size_t roomsize = 0;
    bool indef = false;           // the compiler counts the definition's lines
    std::int32_t defline = 0;     // then: the line it gives the line being written
    bool wantown = false;         // gen_own asked for the own count again
};

gen_outmap gen_maps[gen_noutputs];

// The names the directives show, as C string literals.
std::string gen_defname;
std::string gen_ownname[gen_noutputs];

std::vector<std::pair<std::string, std::string>> gen_prefixes;

void gen_linemap_reset() {
    for (gen_outmap& m : gen_maps) m = gen_outmap{};
    gen_defname.clear();
    for (std::string& n : gen_ownname) n.clear();
    gen_prefixes.clear();
}
const state_resetter gen_linemap_resetter{gen_linemap_reset};

// A name as a C string literal: a quote, a backslash or a control byte
// escaped, so that any file name gives a valid directive.
std::string gen_quoted(const std::string& name) {
    std::string q = "\"";
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            q += '\\';
            q += c;
        } else if (u < 32 || u == 127) {
            q += '\\';
            q += static_cast<char>('0' + (u >> 6));
            q += static_cast<char>('0' + ((u >> 3) & 7));
            q += static_cast<char>('0' + (u & 7));
        } else {
            q += c;
        }
    }
    q += '"';
    return q;
}

void gen_count(gen_outmap& m, const char* bytes, std::size_t n) {
    if (n == 0) return;
    const char* p = bytes;
    const char* const end = bytes + n;
    while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        const char* at = static_cast<const char*>(nl);
        const char before = at > bytes ? at[-1] : m.last;
        m.spliced = before == '\\';
        ++m.lines;
        if (m.indef) ++m.defline;
        p = at + 1;
        if (p == end) break;
    }
    m.last = end[-1];
}

void gen_settle(gen_outmap& m) {
    if (m.room == nullptr) return;
    const char* room = m.room;
    m.room = nullptr;
    gen_count(m, room, m.roomsize);
}

// "#line N NAME" and its line end, into the output; counted. Nothing is
// allocated: the name was quoted when the run began.
void gen_directive(gen_outfile out, bool breakline, std::int64_t line, const std::string& name) {
    gen_outmap& m = gen_maps[out];
    char head[32] = "\n#line ";
    char* end = std::to_chars(head + 7, head + sizeof head - 1, line).ptr;
    *end++ = ' ';
    const char* from = breakline ? head : head + 1;
    gen_map_put(out, from, static_cast<std::size_t>(end - from));
    gen_count(m, from, static_cast<std::size_t>(end - from));
    gen_map_put(out, name.data(), name.size());
    gen_count(m, name.data(), name.size());
    gen_map_put(out, "\n", 1);
    gen_count(m, "\n", 1);
}

}  // namespace

std::string gen_mapname(std::string_view name) {
    for (auto it = gen_prefixes.rbegin(); it != gen_prefixes.rend(); ++it) {
        if (name.starts_with(it->first)) return it->second + std::string(name.substr(it->first.size()));
    }
    return std::string(name);
}

void gen_map_addprefix(std::string_view old_prefix, std::string_view new_prefix) {
    gen_prefixes.emplace_back(old_prefix, new_prefix);
}

void gen_map_noprefixes() { gen_prefixes.clear(); }

void gen_map_open() {
    for (gen_outmap& m : gen_maps) m = gen_outmap{};
    if (!gen_linedirs) return;
    gen_defname = gen_quoted(gen_mapname(front_name()));
    for (int i = 0; i < gen_noutputs; ++i) gen_ownname[i] = gen_quoted(gen_mapname(gen_outname[i]));
}

void gen_map_before(gen_outfile out) {
    gen_outmap& m = gen_maps[out];
    gen_settle(m);
    if (!m.wantown) return;
    if (!m.indef) {
        m.wantown = false;
    } else if (m.last == '\n' && !m.spliced) {
        // The directive's own line is lines + 1; the line after it is the next.
        m.wantown = false;
        gen_directive(out, false, m.lines + 2, gen_ownname[out]);
        m.indef = false;
    }
}

void gen_map_wrote(gen_outfile out, const char* bytes, std::size_t n) { gen_count(gen_maps[out], bytes, n); }

void gen_map_room(gen_outfile out, const char* room, std::size_t n) {
    gen_outmap& m = gen_maps[out];
    m.room = room;
    m.roomsize = n;
}

void gen_detail::from(gen_outfile out, std::int32_t line) {
    gen_outmap& m = gen_maps[out];
    gen_settle(m);
    m.wantown = false;
    if (m.indef && m.defline == line) return;
    const bool midline = m.last != '\n';
    // After a backslash the compiler joins the next line to this one: a
    // directive there would become part of it.
    if (!midline && m.spliced) return;
    gen_directive(out, midline, line, gen_defname);
    m.indef = true;
    m.defline = line;
}

void gen_detail::own(gen_outfile out) {
    gen_outmap& m = gen_maps[out];
    gen_settle(m);
    m.wantown = true;
}
