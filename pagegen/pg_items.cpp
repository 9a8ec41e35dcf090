// pagegen: the item section. Entry and display items with their options;
// the search, table and tblitm commands are read by pg_tables.cpp.

#include <cstring>

#include "gen.h"
#include "pg.h"
#include "runtime.h"

// Builds the page's entry and display items from the item section. pg_items empties the lists,
// takes its starting kind from pg_image and passes each word to a command reader or, if it is no
// command, to pg_itemdef as the name of a new item. pg_itemdef reads that item's options, takes
// its position from the markers pg_image recorded and supplies a default field name. Option
// records sit in one page-wide list and are also chained from their item, newest first.
const char* const pg_optname[pg_nopttypes] = {
    "bfr", "aft", "inp", "dsp", "clr", "ini", "ins", "alw",
    "num", "tbl", "cod", "ald", "alr", "alo", "sub",
};

std::int16_t pg_tcnt() { return static_cast<std::int16_t>(pg.texts.size()); }
std::int16_t pg_ecnt() { return static_cast<std::int16_t>(pg.items[0].size()); }
std::int16_t pg_dcnt() { return static_cast<std::int16_t>(pg.items[1].size()); }
std::int16_t pg_ocnt() { return static_cast<std::int16_t>(pg.opts.size()); }
std::int16_t pg_scnt() { return static_cast<std::int16_t>(pg.skeys.size()); }

// Keeps list sizes within the 16-bit counts above. Asked before an append, a size of 32766 passes
// and the list grows to 32767, the largest std::int16_t; at 32767 the run stops.
void pg_room(std::size_t count) {
    if (count >= 32767) gen_error("? Page too large");
}

namespace {

// The same 0 and 1 index pg.items and pg.names.
int pg_kindindex(pg_kind k) { return k == pg_kind::entry ? 0 : 1; }

// A heap copy of a text, owned by the caller's record; null when there is
// no memory for it.
const char* pg_copytext(const char* text, std::unique_ptr<char[]>& owner) {
    const std::size_t n = std::strlen(text) + 1;
    owner = mem_newbuf(n);
    if (!owner) return nullptr;
    std::memcpy(owner.get(), text, n);
    return owner.get();
}

// The kind whose list new items join and whose markers at= names.
pg_kind pg_curkind = pg_kind::entry;

}  // namespace

void pg_items() {
    // The name tables point at the items, so both are emptied together; a name left behind would
    // lead pg_finditem to an item that is gone.
    for (auto& list : pg.items) list.clear();
    for (auto& names : pg.names) names.clear();
    pg.opts.clear();
    pg.skeys.clear();
    pg.tables.clear();
    pg.curtable = nullptr;
    pg.subpages = false;
    // pg_image has already consumed the entry or display line that ended the picture, so the first
    // kind has to come from pg.kind.
    pg_curkind = pg.kind;

    char word[pg_namesize];
    while (gen_nextcmd(word, sizeof word, "code", "? Unexpected EOF in item definition section")) {
        if (str_eq(word, "entry")) {
            // The test is for entry items already defined, so a page whose picture ended at
            // display can still switch to entries here.
            if (pg_ecnt() != 0) gen_error("? 'entry' command may only be used once");
            pg_curkind = pg_kind::entry;
        } else if (str_eq(word, "display")) {
            if (pg_dcnt() != 0) gen_error("? 'display' command may only be used once");
            pg_curkind = pg_kind::display;
        } else if (str_eq(word, "search")) {
            pg_search();
        } else if (str_eq(word, "table")) {
            pg_tabledef();
        } else if (str_eq(word, "tblitm")) {
            pg_tblitmdef();
        } else {
            // Command words are matched first, so an item cannot be named entry, display, search,
            // table or tblitm.
            pg_itemdef(word);
        }
    }
}

pg_opt* pg_newopt(pg_item* item, std::uint16_t type) {
    pg_opt* o = pg_append(pg.opts, "? Out of memory defining item option");
    // Taken after the append, so the page's first option gets index 0.
    o->index = static_cast<std::int16_t>(pg.opts.size() - 1);
    o->type = type;
    o->line = gen_wordline;
    // Linking at the head puts the newest option first: before= followed by after= gives the chain
    // after, before. Items keep raw pointers to these records, so a record must not move when the
    // list grows.
    o->next = item->opts;
    item->opts = o;
    return o;
}

void pg_stropt(pg_item* item, std::uint16_t type, std::uint16_t cust, std::uint16_t mode) {
    pg_opt* o = pg_newopt(item, type);
    item->cust = static_cast<std::uint16_t>(item->cust | cust);
    item->mode = static_cast<std::uint16_t>(item->mode | mode);
    char value[pg_textsize];
    gen_getval(value, sizeof value);
    // pg_newopt noted the line of the option word; the value may stand on another line, so its own
    // line replaces it.
    o->line = gen_valueline;
    o->text = pg_copytext(value, o->own);
    if (o->text == nullptr) gen_error("? Out of memory defining item option value");
}

// width=, places=, dollar and comma share one record per item. For example, width=8 places=2
// dollar ends as a single pg_num option with width 8, places 2 and the dollar flag, whatever the
// order of the words.
pg_opt* pg_numopt(pg_item* item) {
    for (pg_opt* o = item->opts; o != nullptr; o = o->next)
        if (o->type == pg_num) return o;
    pg_opt* o = pg_newopt(item, pg_num);
    // 255 stands for not given: the layout then falls back to the marker's width.
    o->width = 255;
    o->places = 255;
    return o;
}

namespace {

// Option words of an item line that set bits or make a text option.
struct pg_switch {
    const char* word;
    std::uint16_t mode;
};
constexpr pg_switch pg_switches[] = {
    {"nochg", pg_mode_nochg},   {"caps", pg_mode_caps},       {"single", pg_mode_single},
    {"alpha", pg_mode_alpha},   {"noblank", pg_mode_noblank}, {"autotable", pg_mode_autotable},
};

struct pg_textoption {
    const char* word;
    std::uint16_t type;
    std::uint16_t cust;
    std::uint16_t mode;
};
// A 0 in cust or mode leaves the item's bits as they are: alwrec= only adds its text record, while
// allow= also sets a mode bit. subscr= is handled apart because it also sets pg.subpages.
constexpr pg_textoption pg_textoptions[] = {
    {"before=", pg_bfr, pg_cust_before, 0},   {"after=", pg_aft, pg_cust_after, 0},
    {"input=", pg_inp, pg_cust_input, 0},     {"display=", pg_dsp, pg_cust_display, 0},
    {"clear=", pg_clr, pg_cust_clear, 0},     {"init=", pg_ini, pg_cust_init, 0},
    {"allow=", pg_alw, 0, pg_mode_allow},     {"alwrec=", pg_alr, 0, 0},
    {"alwdst=", pg_ald, 0, 0},                {"alwopt=", pg_alo, 0, 0},
    {"initstr=", pg_ins, 0, pg_mode_initstr},
};

std::uint8_t pg_lowbyte(std::int16_t n) {
    // Keeps the low eight bits: 300 becomes 44, and -1 becomes 255, the value for not given.
    return static_cast<std::uint8_t>(static_cast<std::uint16_t>(n) & 0xFF);
}

std::int16_t pg_numvalue() {
    char value[pg_textsize];
    gen_getval(value, sizeof value);
    return gen_getnum(value);
}

}  // namespace

void pg_itemdef(const char* name) {
    const int k = pg_kindindex(pg_curkind);
    pg_item* item = pg_append(pg.items[k], "? Out of memory defining item");
    // The look-up below is given this copy, which belongs to the item, and not the caller's word
    // buffer, which the next command overwrites.
    str_cpy(item->name, name);  // a command word: at most 31 characters
    item->kind = k == 0 ? 'e' : 'd';
    item->line = gen_wordline;
    // The name's entry in the look-up (the first item of a name is found)
    // is part of defining the item.
    if (!pg.names[k].add(item->name, item)) gen_error("? Out of memory defining item");

    const pg_marktab& marks = pg.marks[k == 0 ? pg_mark_entry : pg_mark_display];
    char word[pg_textsize];
    while (gen_getcmd(word, sizeof word)) {
        bool done = false;
        for (const pg_switch& s : pg_switches) {
            if (str_eq(word, s.word)) {
                item->mode = static_cast<std::uint16_t>(item->mode | s.mode);
                done = true;
                break;
            }
        }
        for (const pg_textoption& t : pg_textoptions) {
            if (done) break;
            if (str_eq(word, t.word)) {
                pg_stropt(item, t.type, t.cust, t.mode);
                done = true;
            }
        }
        if (done) continue;

        if (str_eq(word, "at=")) {
            char value[pg_textsize];
            gen_getval(value, sizeof value);
            // The mask matches the one pg_image uses when it records a marker, and keeps the index
            // below 128. Rows count from 1, so row 0 means the picture has no such marker.
            const pg_mark& m = marks.at[static_cast<unsigned char>(value[0]) & 0x7F];
            if (m.row == 0)
                gen_errorwhy("? Marker has not been defined", [&] { return pg_markernote(value[0], k == 0); });
            // Copied unchanged, since the layout finds an item's marker again by comparing this
            // row and column.
            item->row = m.row;
            item->col = m.col;
        } else if (str_eq(word, "fld=")) {
            char value[pg_textsize];
            gen_getval(value, sizeof value);
            item->fld = pg_copytext(value, item->fldown);
            item->fldline = gen_valueline;
            if (item->fld == nullptr) gen_error("? Out of memory defining item");
        } else if (str_eq(word, "longyear")) {
            pg_newopt(item, pg_cod)->year = 1;
        } else if (str_eq(word, "shortyear")) {
            // Each year word adds its own record, and a search from the head meets the newest
            // first, so after longyear shortyear the layout sees year 0.
            pg_newopt(item, pg_cod)->year = 0;
        } else if (str_eq(word, "width=")) {
            pg_opt* o = pg_numopt(item);
            o->width = pg_lowbyte(pg_numvalue());
        } else if (str_eq(word, "places=")) {
            pg_opt* o = pg_numopt(item);
            o->places = pg_lowbyte(pg_numvalue());
        } else if (str_eq(word, "dollar")) {
            pg_opt* o = pg_numopt(item);
            o->flags = static_cast<std::uint16_t>(o->flags | pg_num_dollar);
        } else if (str_eq(word, "comma")) {
            pg_opt* o = pg_numopt(item);
            o->flags = static_cast<std::uint16_t>(o->flags | pg_num_comma);
        } else if (str_eq(word, "subscr=")) {
            pg_stropt(item, pg_sub, pg_cust_subscr, 0);
            pg.subpages = true;
        } else {
            std::string note;
            // The result is ignored on purpose: if memory runs out while the note is built, the
            // error is still reported, only without it.
            mem_try_uncounted([&] { note = pg_itemoptnote(word); });
            gen_worderror("? Unrecognized option in item definition", note);
        }
    }

    // Tested after the whole option list, because at= may come anywhere in it.
    if (item->row == 0) gen_error("? Item definition missing 'at=' option");
    if (item->fld == nullptr) {
        // Prefix mas and item amt give mas_fn.amt, the same form pg_readrecords uses for its keys,
        // so the layout can look up the field's type.
        const std::string fld = std::string(pg.hdr.prefix) + "_fn." + item->name;
        item->fld = pg_copytext(fld.c_str(), item->fldown);
        if (item->fld == nullptr) gen_error("? Out of memory defining item");
    }
    // Needed once for each item, in list order: the layout pairs its line numbers with pg.items by
    // index.
    pg_layout_item(*item);
}

pg_item* pg_finditem(const char* name) {
    // Entry items are searched first, so a name used in both lists yields the entry item.
    for (const auto& names : pg.names)
        if (pg_item* item = names.find(name)) return item;
    return nullptr;
}

// Callers can use the result without a null test; this relies on gen_errorwhy not returning.
pg_item* pg_needitem(const char* name) {
    pg_item* item = pg_finditem(name);
    if (item == nullptr) gen_errorwhy("? No such item", [&] { return pg_itemnote(name); });
    return item;
}
