// pagegen: the page's layout, kept as the sections are read, the records of
// --record, and the layout warnings: what a page definition lets through
// but the screen would show wrongly (a field past the screen's edge, text
// under the window's border, a field over a label, a marker no item uses).

#include <algorithm>
#include <cstring>
#include <string>

#include "gen.h"
#include "pg.h"
#include "plat.h"
#include "rg.h"
#include "runtime.h"
#include "win.h"

namespace {

constexpr std::int32_t pg_screenrows = 25;
constexpr std::int32_t pg_screencols = 80;

// An allocation the layout alone needs. Only a real shortage fails it (the
// test seam's countdown is for the allocations the language reports).
template <class F>
void pg_layout_alloc(F&& step) {
    if (!mem_try_uncounted(std::forward<F>(step))) gen_error("? Out of memory checking the page layout");
}

char pg_markchar(int kind) {
    const pg_settings& h = pg.hdr;
    return kind == pg_mark_entry ? h.entrychr : kind == pg_mark_display ? h.displaychr : h.markchr;
}

const char* pg_kindword(int kind) {
    return kind == pg_mark_entry ? "entry" : kind == pg_mark_display ? "display" : "miscellaneous";
}

}  // namespace

// ---- hooks of the sections ----------------------------------------------------------

void pg_layout_line() {
    pg_layout_alloc([&] { pg.layout.rowline.push_back(gen_firstline); });
}

void pg_layout_mark(int kind, int name, std::int32_t col, std::int32_t fill) {
    pg_layout& lay = pg.layout;
    pg_layoutmark& m = lay.marks[kind][name];
    if (m.row == 0) m = {static_cast<std::int32_t>(lay.rowline.size()), col, fill, gen_firstline};
}

void pg_layout_text(const char* line, std::size_t start, std::size_t end) {
    pg_layout& lay = pg.layout;
    const auto row = static_cast<std::int32_t>(lay.rowline.size());
    const std::int32_t at = gen_firstline;
    const auto col = static_cast<std::int32_t>(start + 1);
    const auto width = static_cast<std::int32_t>(end - start);
    pg_layout_alloc([&] { lay.texts.push_back({row, col, width, at}); });
    if (!lay.tabs.empty() && lay.tabs.back().row == row) return;  // the row's first tab is kept
    for (std::size_t k = start; k < end; ++k) {
        if (line[k] != '\t') continue;
        pg_layout_alloc([&] { lay.tabs.push_back({row, static_cast<std::int32_t>(k + 1), at}); });
        return;
    }
}

void pg_layout_item(const pg_item& item) {
    pg_layout_alloc([&] { pg.layout.itemline[item.kind == 'e' ? 0 : 1].push_back(gen_firstline); });
}

void pg_layout_edge(int edge) { pg.layout.edgeline[edge] = gen_firstline; }

// ---- records ------------------------------------------------------------------------

namespace {

// A record definition that cannot be opened ends the run as the page's
// own input would, naming the file.
[[noreturn]] void pg_recordfail(const std::string& file) {
    if (front_batch) {
        front_reportwhy("Error opening record file", plat_errtext());
        jmp_abort();
    }
    vid_putline("? Error opening record file");
    vid_puts("  File: ");
    vid_puts(file.c_str());
    vid_nl();
    jmp_abort();
}

}  // namespace

void pg_readrecords() {
    const std::vector<std::string>& records = pg_recordnames();
    if (records.empty()) return;
    // The page's input is used up (or not needed any more); its line stays
    // what a later report of the page shows.
    const std::int16_t lineno = gen_lineno;
    const std::int32_t firstline = gen_firstline, lastline = gen_lastline;
    const bool eof = gen_eof;
    char saved[gen_linesize];
    std::memcpy(saved, gen_line, sizeof saved);
    iol_close(&gen_input);

    for (const std::string& name : records) {
        const std::string file = front_basename(name.c_str(), ".d") + ".d";
        front_setname(file);
        if (!gen_openinput(file)) pg_recordfail(file);
        rg_readhead();
        iol_close(&gen_input);
        const std::string prefix = std::string(rg_rec.prefix) + "_fn.";
        for (const rg_field& f : rg_fields) {
            pg_layout_alloc([&] {
                pg.layout.fields.try_emplace(prefix + f.name, pg_recfield{static_cast<std::uint8_t>(f.type), f.number});
            });
        }
    }

    front_setname(gen_inname, gen_srcname);
    gen_lineno = lineno;
    gen_firstline = firstline;
    gen_lastline = lastline;
    gen_eof = eof;
    std::memcpy(gen_line, saved, sizeof saved);
    gen_cursor = gen_line + std::strlen(gen_line);
}

// ---- items ----------------------------------------------------------------------------

int pg_itemmarker(const pg_item& item) {
    const int kind = item.kind == 'e' ? pg_mark_entry : pg_mark_display;
    const pg_marktab& tab = pg.marks[kind];
    for (int name = 0; name < 128; ++name)
        if (tab.at[name].row == item.row && tab.at[name].col == item.col) return name;
    return -1;
}

const pg_layoutmark* pg_itemmark(const pg_item& item) {
    const int name = pg_itemmarker(item);
    if (name < 0) return nullptr;
    const pg_layoutmark& m = pg.layout.marks[item.kind == 'e' ? pg_mark_entry : pg_mark_display][name];
    return m.row != 0 ? &m : nullptr;
}

namespace {

const pg_opt* pg_findopt(const pg_item& item, std::uint16_t type) {
    for (const pg_opt* o = item.opts; o != nullptr; o = o->next)
        if (o->type == type) return o;  // the newest of its type
    return nullptr;
}

std::int32_t pg_width(const pg_item& item, const pg_layoutmark* m) {
    const std::int32_t marked = m != nullptr ? 2 + m->fill : 2;
    if (pg.layout.fields.empty()) return marked;
    const auto it = pg.layout.fields.find(std::string_view(item.fld));
    if (it == pg.layout.fields.end()) return marked;
    const pg_recfield f = it->second;
    switch (f.type) {
    case rg_st:
    case rg_rs:
        return f.number;
    case rg_ch:
        return 1;
    case rg_dt: {
        // MM/DD/YY, or MM/DD/YYYY with longyear.
        const pg_opt* o = pg_findopt(item, pg_cod);
        return o != nullptr && o->year != 0 ? 10 : 8;
    }
    case rg_tm:
        return 7;  // hh:mmam
    default: {
        // A number's field holds its places, not its width: the width is
        // the item's width=, where it gives one.
        const pg_opt* o = pg_findopt(item, pg_num);
        return o != nullptr && o->width != 255 ? o->width : marked;
    }
    }
}

}  // namespace

std::int32_t pg_itemwidth(const pg_item& item) { return pg_width(item, pg_itemmark(item)); }

// ---- warnings --------------------------------------------------------------------------

namespace {

struct pg_warning {
    std::int32_t line;
    std::string message;
    std::int32_t noteline;  // 0: no note
    std::string note;
};

struct pg_warnings {
    std::vector<pg_warning> list;
    void add(std::int32_t line, std::string message, std::int32_t noteline = 0, std::string note = {}) {
        pg_layout_alloc([&] { list.push_back({line, std::move(message), noteline, std::move(note)}); });
    }
};

std::string pg_quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

std::string pg_cols(std::int32_t first, std::int32_t last) {
    if (first == last) return "column " + std::to_string(first);
    return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

std::string pg_at(std::int32_t row, std::int32_t first, std::int32_t last) {
    return "(row " + std::to_string(row) + ", " + pg_cols(first, last) + ")";
}

std::string pg_markname(int kind, int name) {
    return std::string(1, pg_markchar(kind)) + static_cast<char>(name);
}

// One thing on the screen: a text run or an item's field, with its true
// position.
struct pg_span {
    std::int32_t row;
    std::int32_t col;
    std::int32_t end;  // last column
    std::int32_t line;
    const pg_item* item;         // null for a text run
    const pg_layouttext* text;   // null for a field
    int kind;                    // the field's marker kind
    int marker;                  // the field's marker name
};

class pg_checker {
public:
    explicit pg_checker(pg_warnings& w) : w_(w) {}

    void run() {
        tabs();
        box();
        spans();
        markers();
        edges_and_border();
        overlaps();
    }

private:
    pg_warnings& w_;
    const pg_layout& lay_ = pg.layout;
    const pg_rect& box_ = pg.box;
    std::vector<pg_span> spans_;
    const pg_item* first_[2][128] = {};  // the first item on each marker

    std::int32_t rowline(std::int32_t row) const {
        if (row < 1 || row > static_cast<std::int32_t>(lay_.rowline.size())) return 0;
        return lay_.rowline[static_cast<std::size_t>(row - 1)];
    }

    void tabs() {
        for (const pg_layouttab& t : lay_.tabs)
            w_.add(t.line, "tab in the image at column " + std::to_string(t.col) +
                               ": the screen shows it as a glyph one column wide; use blanks");
    }

    void box() {
        const pg_settings& h = pg.hdr;
        const std::int16_t given[4] = {h.top, h.bottom, h.left, h.right};
        const std::int16_t value[4] = {box_.top, box_.bottom, box_.left, box_.right};
        static const char* const names[4] = {"top", "bottom", "left", "right"};
        std::int32_t line[4];
        for (int e = 0; e < 4; ++e) line[e] = given[e] != 0 ? lay_.edgeline[e] : 0;
        // An edge from the image: the first or the last row it counts.
        if (given[0] == 0) line[0] = rowline(box_.top + 1);
        if (given[1] == 0) line[1] = rowline(box_.bottom - 1);
        const bool off[4] = {value[0] < 1, value[1] > pg_screenrows, value[2] < 1, value[3] > pg_screencols};
        for (int e = 0; e < 4; ++e) {
            if (!off[e]) continue;
            const bool rows = e < 2;
            w_.add(line[e], std::string("page box ") + names[e] + " " + std::to_string(value[e]) +
                                " is off the screen (" + (rows ? "rows 1-25" : "columns 1-80") +
                                "); the screen cuts the page there");
        }
    }

    // The text runs and the fields. A second item on a marker is told as
    // such and left out of the rest: its field is the first one's.
    void spans() {
        for (const pg_layouttext& t : lay_.texts) {
            pg_layout_alloc([&] {
                spans_.push_back({t.row, t.col, t.col + t.len - 1, t.line, nullptr, &t, -1, -1});
            });
        }
        std::int32_t firstline[2][128] = {};
        for (int k = 0; k < 2; ++k) {
            const auto& items = pg.items[k];
            for (std::size_t i = 0; i < items.size(); ++i) {
                const pg_item& item = *items[i];
                const std::int32_t line = i < lay_.itemline[k].size() ? lay_.itemline[k][i] : 0;
                const int name = pg_itemmarker(item);
                const pg_layoutmark* m = name >= 0 ? &lay_.marks[k][name] : nullptr;
                if (m != nullptr && m->row == 0) m = nullptr;
                if (name >= 0) {
                    const pg_item*& f = first_[k][name];
                    if (f != nullptr) {
                        w_.add(line,
                               "items " + pg_quoted(f->name) + " and " + pg_quoted(item.name) + " are both on " +
                                   pg_kindword(k) + " marker " + pg_quoted(pg_markname(k, name)),
                               firstline[k][name], "item " + pg_quoted(f->name) + " is defined here");
                        continue;
                    }
                    f = &item;
                    firstline[k][name] = line;
                }
                const std::int32_t width = pg_width(item, m);
                const std::int32_t row = m != nullptr ? m->row : item.row;
                const std::int32_t col = m != nullptr ? m->col : item.col;
                if (width <= 0) continue;
                pg_layout_alloc([&] {
                    spans_.push_back({row, col, col + width - 1, line, &item, nullptr, k, name});
                });
            }
        }
    }

    std::string text_of(const pg_span& s) const {
        // The layout cuts the runs as the image section does, so the page
        // holds the run's characters at the same place in its list.
        const std::size_t index = static_cast<std::size_t>(s.text - lay_.texts.data());
        if (lay_.texts.size() == pg.texts.size()) return pg.texts[index]->text.get();
        return {};
    }

    std::string name_of(const pg_span& s) const {
        if (s.item != nullptr) return "field of item " + pg_quoted(s.item->name);
        return "text " + pg_quoted(text_of(s));
    }

    // Markers no item uses, and those off the screen (a marker with an
    // item is judged by the item's field).
    void markers() {
        for (int k = 0; k < 3; ++k) {
            for (int name = 0; name < 128; ++name) {
                const pg_layoutmark& m = lay_.marks[k][name];
                if (m.row == 0) continue;
                const bool used = k < 2 && first_[k][name] != nullptr;
                if (k < 2 && !used)
                    w_.add(m.line, std::string(pg_kindword(k)) + " marker " + pg_quoted(pg_markname(k, name)) +
                                       " (column " + std::to_string(m.col) +
                                       ") is used by no item; the screen shows neither of its characters");
                if (!used && (m.row > pg_screenrows || m.col > pg_screencols))
                    w_.add(m.line, std::string(pg_kindword(k)) + " marker " + pg_quoted(pg_markname(k, name)) +
                                       " (row " + std::to_string(m.row) + ", column " + std::to_string(m.col) +
                                       ") is off the screen (80 x 25)");
            }
        }
    }

    void edges_and_border() {
        // The inside of the page window: the box less the border's rows
        // and columns, as the class tells them.
        win_obj* probe = win_probe(win_std2(), 0);
        const std::int32_t above = win_send(probe, win_msg_metric, win_met_above);
        const std::int32_t below = win_send(probe, win_msg_metric, win_met_rows) - above;
        const std::int32_t left = win_send(probe, win_msg_metric, win_met_leftof);
        const std::int32_t right = win_send(probe, win_msg_metric, win_met_cols) - left;
        const std::int32_t top = box_.top, bottom = box_.bottom, lft = box_.left, rgt = box_.right;
        const std::int32_t in_top = top + above, in_bottom = bottom - below;
        const std::int32_t in_left = lft + left, in_right = rgt - right;
        const bool inside_empty = in_top > in_bottom || in_left > in_right;
        const std::string inside =
            inside_empty ? std::string("it has no inside")
                         : "its inside is rows " + std::to_string(in_top) + "-" + std::to_string(in_bottom) +
                               ", columns " + std::to_string(in_left) + "-" + std::to_string(in_right);
        for (const pg_span& s : spans_) {
            if (s.row > pg_screenrows) {
                w_.add(s.line, name_of(s) + " is on row " + std::to_string(s.row) +
                                   ", below the screen's last row 25");
                continue;
            }
            if (s.end > pg_screencols)
                w_.add(s.line, name_of(s) + " " + pg_at(s.row, s.col, s.end) + " runs past column 80");
            // Under the border: inside the box, outside its inside.
            const bool in_box_row = s.row >= top && s.row <= bottom;
            const std::int32_t a = std::max(s.col, lft), b = std::min(s.end, rgt);
            if (!in_box_row || a > b) continue;
            const bool border_row = s.row < in_top || s.row > in_bottom;
            if (border_row || a < in_left || b > in_right)
                w_.add(s.line, name_of(s) + " " + pg_at(s.row, s.col, s.end) +
                                   " is under the page window's border; " + inside);
        }
    }

    void overlaps() {
        std::vector<const pg_span*> order;
        pg_layout_alloc([&] {
            order.reserve(spans_.size());
            for (const pg_span& s : spans_) order.push_back(&s);
        });
        std::stable_sort(order.begin(), order.end(), [](const pg_span* a, const pg_span* b) {
            return a->row != b->row ? a->row < b->row : a->col < b->col;
        });
        for (std::size_t p = 0; p < order.size(); ++p) {
            const pg_span& a = *order[p];
            for (std::size_t q = p + 1; q < order.size(); ++q) {
                const pg_span& b = *order[q];
                if (b.row != a.row || b.col > a.end) break;
                if (a.item == nullptr && b.item == nullptr) continue;
                const pg_span& field = a.item != nullptr && (b.item == nullptr || a.line >= b.line) ? a : b;
                const pg_span& other = &field == &a ? b : a;
                std::string message = name_of(field) + " " + pg_at(field.row, field.col, field.end) +
                                      " overlaps " + (other.item != nullptr ? "the " : "") + name_of(other) + " (" +
                                      pg_cols(other.col, other.end) + ")";
                if (other.item != nullptr)
                    w_.add(field.line, std::move(message), other.line,
                           "item " + pg_quoted(other.item->name) + " is defined here");
                else
                    w_.add(field.line, std::move(message));
            }
        }
    }
};

}  // namespace

void pg_layout_warn() {
    // Nothing to tell when no warning is shown and none can fail the run.
    if (!front_warnshown() && !front_warnerrors()) return;
    pg_warnings w;
    pg_checker(w).run();
    std::stable_sort(w.list.begin(), w.list.end(),
                     [](const pg_warning& a, const pg_warning& b) { return a.line < b.line; });
    for (const pg_warning& x : w.list) {
        front_warn(x.line, x.message);
        if (x.noteline != 0) front_note(x.noteline, x.note);
    }
}

void pg_layout_check() {
    // The records of a conversion serve its warnings alone.
    if (!front_warnshown() && !front_warnerrors()) return;
    pg_readrecords();
    pg_layout_warn();
}
