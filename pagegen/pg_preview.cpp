// pagegen: its own options (--preview, --record and the warning options),
// and the preview run: the definition read as a conversion reads it, the
// page drawn on the in-memory screen with the window classes, and the
// picture written to standard output.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "gen.h"
#include "pg.h"
#include "pg_preview.h"
#include "plat.h"
#include "runtime.h"
#include "win.h"

const char* const pg_optionhelp[pg_noptionhelp] = {
    "  --preview[=FORM]     draw the page (text, ansi or html) on standard output; no C source",
    "  --record=FILE.d      a record whose fields give the items' widths (repeatable)",
};

namespace {

struct pg_cmdline {
    bool preview = false;
    pg_form form = pg_form::automatic;
    std::vector<std::string> records;
    std::string error;  // the first option refused
};
pg_cmdline pg_cmd;

void pg_cmd_reset() { pg_cmd = pg_cmdline{}; }
const state_resetter pg_cmd_resetter{pg_cmd_reset};

void pg_refuse(std::string message) {
    if (pg_cmd.error.empty()) pg_cmd.error = std::move(message);
}

const front_opt* pg_warnopt(std::string_view name) {
    for (const front_opt& o : front_warnopts)
        if (name == o.name) return &o;
    return nullptr;
}

}  // namespace

bool pg_previewing() { return pg_cmd.preview; }
pg_form pg_previewform() { return pg_cmd.form; }
const std::vector<std::string>& pg_recordnames() { return pg_cmd.records; }

std::vector<char*> pg_options(int argc, char** argv) {
    pg_cmd_reset();
    std::vector<char*> rest;
    if (!mem_try_uncounted([&] { rest.reserve(static_cast<std::size_t>(argc) + 1); }))
        jmp_fatal("? Out of memory parsing line");
    rest.push_back(argv[0]);
    std::vector<const front_opt*> warnings;
    // Whether the word before was an option of the frame that may take the
    // next word as its value ("--source-name FILE").
    bool value_next = false;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") break;
        if (word.size() > 2 && word.starts_with("--")) {
            const std::size_t eq = word.find('=');
            const std::string_view name = word.substr(2, eq == word.npos ? word.npos : eq - 2);
            value_next = false;
            if (name == "preview") {
                pg_cmd.preview = true;
                if (eq == word.npos) continue;
                const std::string_view form = word.substr(eq + 1);
                if (form == "text") pg_cmd.form = pg_form::text;
                else if (form == "ansi") pg_cmd.form = pg_form::ansi;
                else if (form == "html") pg_cmd.form = pg_form::html;
                else pg_refuse("invalid value '" + std::string(form) + "' for option '--preview'");
            } else if (name == "record") {
                const char* value = nullptr;
                if (eq != word.npos) value = argv[i] + eq + 1;
                else if (i + 1 < argc) value = argv[++i];
                if (value == nullptr) pg_refuse("option '--record' requires a value");
                else if (*value == '\0') pg_refuse("invalid value '' for option '--record'");
                else if (!mem_try_uncounted([&] { pg_cmd.records.emplace_back(value); }))
                    jmp_fatal("? Out of memory parsing line");
            } else if (const front_opt* o = pg_warnopt(name)) {
                if (eq != word.npos) pg_refuse("option '--" + std::string(name) + "' doesn't allow a value");
                else if (!mem_try_uncounted([&] { warnings.push_back(o); })) jmp_fatal("? Out of memory parsing line");
            } else {
                // The frame's own, or one it refuses.
                rest.push_back(argv[i]);
                value_next = eq == word.npos && name != "batch" && name != "line-directives";
            }
            continue;
        }
        // The basename, or the value of the frame's option before it.
        rest.push_back(argv[i]);
        if (!value_next) {
            ++i;
            break;
        }
        value_next = false;
    }
    if (!mem_try_uncounted([&] {
            for (; i < argc; ++i) rest.push_back(argv[i]);
            rest.push_back(nullptr);
        }))
        jmp_fatal("? Out of memory parsing line");

    // The preview shows the warnings unless the command line says otherwise.
    if (pg_cmd.preview) front_warntake(front_warnopts[0]);
    for (const front_opt* o : warnings) front_warntake(*o);

    if (!pg_cmd.error.empty()) {
        // Reported as the frame reports its own: the banner unless --batch.
        gen_options(pg_profile(), static_cast<int>(rest.size()) - 1, rest.data());
        gen_start(pg_profile());
        front_optfail(front_optresult{-1, pg_cmd.error});
    }
    return rest;
}

// ---- the run --------------------------------------------------------------------

namespace {

// The input opened as a conversion opens it, but no output is created: a
// preview leaves every file as it was, and a failed one deletes nothing.
void pg_openinput(int argc, char** argv) {
    gen_takename(argc, argv);
    if (!gen_openinput(gen_inname)) gen_openfail();
}

void pg_writeout(const std::string& text) {
    const char* p = text.data();
    std::size_t n = text.size();
    while (n > 0) {
        const long w = plat_write(1, p, n);
        if (w <= 0) jmp_fatal("? Error writing output");
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

}  // namespace

void pg_previewread(int argc, char** argv) {
    std::vector<char*> args = gen_options(pg_profile(), argc, argv);
    gen_start(pg_profile());
    pg_openinput(static_cast<int>(args.size()) - 1, args.data());
    pg_read();
    // The code section is read as a conversion reads it, for its errors.
    while (gen_getline() == 0) {
    }
    pg_readrecords();
    pg_layout_warn();
    gen_warncheck();
}

int pg_preview(int argc, char** argv) {
    pg_previewread(argc, argv);
    std::unique_ptr<pg_picture> pic = mem_new<pg_picture>();
    if (!pic) jmp_fatal("? Out of memory drawing the page");
    pic->name = front_name();
    pg_draw(*pic);
    pg_form form = pg_previewform();
    if (form == pg_form::automatic) form = plat_is_terminal(1) ? pg_form::ansi : pg_form::text;
    std::string out;
    if (!mem_try_uncounted([&] {
            out = form == pg_form::html   ? pg_render_html(*pic)
                  : form == pg_form::ansi ? pg_render_ansi(*pic)
                                          : pg_render_text(*pic);
        }))
        jmp_fatal("? Out of memory drawing the page");
    pg_writeout(out);
    jmp_term();
    return 0;
}

// ---- drawing --------------------------------------------------------------------

namespace {

// A position of a window larger than the screen, in the window of the
// screen's size that stands for it: the border (lead rows or columns before
// the inside, trail after it) keeps its place at both ends, and every cell
// of the inside looks alike.
std::int32_t pg_fold(std::int32_t p, std::int32_t size, std::int32_t drawn, std::int32_t lead,
                     std::int32_t trail) {
    if (size == drawn || p <= lead) return p;
    if (p > size - trail) return drawn - (size - p);
    return std::clamp(p, lead + 1, drawn - trail);
}

void pg_window(win_cls* cls, std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right) {
    win_obj* w = nullptr;
    if (win_create(&w, cls, static_cast<std::int16_t>(top), static_cast<std::int16_t>(bottom),
                   static_cast<std::int16_t>(left), static_cast<std::int16_t>(right), nullptr, 0, nullptr) != 0)
        jmp_fatal("? Out of memory drawing the page");
    win_select(w);
    win_draw();
    win_select(nullptr);
    win_destroy(w);
}

// The page box as a window of the class. The screen cannot hold a window
// that reaches past its edges, so such a box is drawn at the top left
// corner at the size the screen allows, and its cells are then put where
// the whole window would show them: the part past the screen is cut.
void pg_drawbox(win_cls* cls) {
    const pg_rect& b = pg.box;
    if (b.top > b.bottom || b.left > b.right) return;  // no window at all
    if (b.top >= 1 && b.bottom <= pg_rows && b.left >= 1 && b.right <= pg_cols) {
        pg_window(cls, b.top, b.bottom, b.left, b.right);
        return;
    }
    const std::int32_t rows = b.bottom - b.top + 1, cols = b.right - b.left + 1;
    const std::int32_t drawn_rows = std::min(rows, pg_rows), drawn_cols = std::min(cols, pg_cols);
    pg_window(cls, 1, drawn_rows, 1, drawn_cols);
    std::uint8_t drawn[plat_screen_bytes];
    std::memcpy(drawn, static_cast<const std::uint8_t*>(vid_screen), sizeof drawn);
    win_draw();  // the screen cleared again
    const std::int32_t above = win_send(win_probe(cls, 0), win_msg_metric, win_met_above);
    const std::int32_t below = win_send(win_probe(cls, 0), win_msg_metric, win_met_rows) - above;
    const std::int32_t leftof = win_send(win_probe(cls, 0), win_msg_metric, win_met_leftof);
    const std::int32_t rightof = win_send(win_probe(cls, 0), win_msg_metric, win_met_cols) - leftof;
    for (std::int32_t row = 1; row <= pg_rows; ++row) {
        const std::int32_t r = row - b.top + 1;
        if (r < 1 || r > rows) continue;
        for (std::int32_t col = 1; col <= pg_cols; ++col) {
            const std::int32_t c = col - b.left + 1;
            if (c < 1 || c > cols) continue;
            const std::int32_t dr = pg_fold(r, rows, drawn_rows, above, below);
            const std::int32_t dc = pg_fold(c, cols, drawn_cols, leftof, rightof);
            const std::uint8_t* cell = drawn + (dr - 1) * plat_rowbytes + (dc - 1) * 2;
            win_putchr(win_root, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), cell[0]);
            win_putattr(win_root, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), cell[1]);
        }
    }
}

std::uint8_t pg_attr(win_cls* cls, std::int16_t code) {
    return static_cast<std::uint8_t>(win_send(win_probe(cls, 0), code, 0));
}

}  // namespace

void pg_draw(pg_picture& pic) {
    for (auto& row : pic.cells)
        for (pg_cell& c : row) c = pg_cell{0, 0, pg_what::screen, nullptr};

    // The whole screen cleared, as the root window clears it.
    win_select(nullptr);
    win_draw();
    win_cls* cls = win_std2();
    pg_drawbox(cls);
    const std::uint8_t client = pg_attr(cls, win_msg_attr);
    const std::uint8_t reverse = pg_attr(cls, win_msg_revattr);
    const std::uint8_t alternate = pg_attr(cls, win_msg_altattr);
    const std::uint8_t highlight = pg_attr(cls, win_msg_hiattr);

    // One cell of the page, where the screen has it.
    const auto put = [&](std::int32_t row, std::int32_t col, std::uint8_t ch, std::uint8_t attr, pg_what what,
                         const pg_item* item) {
        if (row < 1 || row > pg_rows || col < 1 || col > pg_cols) return;
        win_putchr(win_root, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), ch);
        win_putattr(win_root, static_cast<std::int16_t>(row), static_cast<std::int16_t>(col), attr);
        pic.cells[row - 1][col - 1].what = what;
        pic.cells[row - 1][col - 1].item = item;
    };

    for (const auto& t : pg.texts) {
        const std::size_t n = std::strlen(t->text.get());
        for (std::size_t i = 0; i < n && t->col + static_cast<std::int32_t>(i) <= pg_cols; ++i)
            put(t->row, t->col + static_cast<std::int32_t>(i), static_cast<std::uint8_t>(t->text[i]), client,
                pg_what::text, nullptr);
    }
    for (int k = 0; k < 2; ++k) {
        for (const auto& item : pg.items[k]) {
            const std::int32_t last = std::min<std::int32_t>(item->col + pg_itemwidth(*item) - 1, pg_cols);
            for (std::int32_t col = item->col; col <= last; ++col)
                put(item->row, col, ' ', k == 0 ? reverse : alternate, k == 0 ? pg_what::entry : pg_what::display,
                    item.get());
        }
    }
    const pg_marktab& misc = pg.marks[pg_mark_misc];
    for (int name = 0; name < 128; ++name)
        if (misc.at[name].row != 0)
            put(misc.at[name].row, misc.at[name].col, static_cast<std::uint8_t>(name), highlight, pg_what::mark,
                nullptr);

    const std::uint8_t* screen = vid_screen;
    for (int r = 0; r < pg_rows; ++r)
        for (int c = 0; c < pg_cols; ++c) {
            pic.cells[r][c].ch = screen[r * plat_rowbytes + c * 2];
            pic.cells[r][c].attr = screen[r * plat_rowbytes + c * 2 + 1];
        }
}
