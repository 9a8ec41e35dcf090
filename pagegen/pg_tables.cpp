// pagegen: search keys, tables with their table items, and the linking of
// each table to the page item it is called from.

#include <cstdio>
#include <cstring>
#include <string>

#include "gen.h"
#include "pg.h"
#include "runtime.h"

namespace {

void pg_searchitem(pg_skey* key) {
    if (!mem_push(key->items, pg_skitm{})) gen_error("? Out of memory defining search key item");
    char value[pg_namesize];
    gen_getval(value, sizeof value);
    // Switches are read from the end: name/m/l sets both masks.
    std::size_t len = std::strlen(value);
    while (len > 2 && value[len - 2] == '/') {
        const char s = value[len - 1];
        len -= 2;
        value[len] = '\0';
        if (s == 'm') {
            key->mmask = static_cast<std::uint16_t>(key->mmask | key->nextbit);
        } else if (s == 'l') {
            key->lmask = static_cast<std::uint16_t>(key->lmask | key->nextbit);
        } else {
            gen_error("? Illegal search item switch");
        }
    }
    key->items.back().item = pg_needitem(value);
    // Past the 16th item the bit is gone and switches have no effect.
    key->nextbit = static_cast<std::uint16_t>(key->nextbit << 1);
}

// A text member of a table or table item, read with gen_getstr, and the
// line it was written on.
void pg_getstr(const char** member, std::int32_t* line) {
    char* value = nullptr;
    gen_getstr(&value);
    *member = value;
    *line = gen_valueline;
}

// A dst= that C reads as a name of its own: an identifier other than NULL.
bool pg_plainname(const char* text) {
    const auto head = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!head(text[0]) || str_eq(text, "NULL")) return false;
    for (const char* p = text; *p != '\0'; ++p)
        if (!head(*p) && !(*p >= '0' && *p <= '9')) return false;
    return true;
}

// What a dst= that found no page item is, in a warning's or a note's words.
std::string pg_dstwhy(const pg_tblitm& ti) {
    const std::string dst = ti.dst;
    if (const pg_item* later = pg_finditem(ti.dst))
        return "dst=" + dst + " names an item defined later, at line " + std::to_string(later->line) +
               " (only items defined above are found)";
    std::string lower = dst;
    str_lwr(lower.data());
    if (lower != dst && pg_finditem(lower.c_str()) != nullptr)
        return "dst=" + dst + " names no item (items are named in lower case: " + lower + ")";
    return "dst=" + dst + " names no item of the page";
}

// The warnings about the table items whose dst= is a plain name that found
// no page item: C then takes it for a variable of the author's.
// The key column of a table is left out: linking refuses it (with a note).
void pg_dstwarnings() {
    for (const auto& t : pg.tables) {
        if (t->tblitms.empty()) continue;
        const pg_tblitm* key = t->keyitm != nullptr ? t->keyitm : t->tblitms.front().get();
        for (const auto& ti : t->tblitms)
            if (ti.get() != key && ti->item == nullptr && ti->dstline != 0 && pg_plainname(ti->dst))
                gen_warnwhy(ti->dstline, [&] { return pg_dstwhy(*ti) + "; it stays the C expression " + ti->dst; });
    }
}

}  // namespace

void pg_search() {
    pg_skey* key = pg_append(pg.skeys, "? Out of memory defining search key");
    key->nextbit = 1;

    char word[pg_namesize];
    while (gen_getcmd(word, sizeof word)) {
        if (str_eq(word, "key=")) {
            gen_getval(key->key, sizeof key->key);
            key->keyline = gen_valueline;
        } else if (str_eq(word, "fnc=")) {
            gen_getval(key->fnc, sizeof key->fnc);
            key->fncline = gen_valueline;
        } else if (str_eq(word, "itm=")) {
            pg_searchitem(key);
        } else {
            gen_worderror("? Unrecognized option in 'search' command", "search takes key=, fnc= and itm=");
        }
    }
    if (key->key[0] == '\0') gen_error("? Missing 'key=' option in 'search' command");
    if (key->fnc[0] == '\0' && key->items.empty())
        gen_error("? Missing 'fnc=' or 'itm=' option in 'search' command");
}

void pg_tabledef() {
    pg_table* t = pg_append(pg.tables, "? Out of memory defining table key");
    pg.curtable = t;
    t->line = gen_wordline;
    t->title = "\"Table\"";
    t->bt = "win_tbl";
    t->nam = "NULL";
    t->nitm = "NULL";
    t->ksam = "9";
    t->ndsp = "6";

    struct member {
        const char* word;
        const char** text;
        std::int32_t* line;
    };
    const member members[] = {
        {"title=", &t->title, &t->titleline},    {"bt=", &t->bt, &t->btline},
        {"key=", &t->key, &t->keyline},          {"nam=", &t->nam, &t->namline},
        {"nitm=", &t->nitm, &t->nitmline},       {"ksam=", &t->ksam, &t->ksamline},
        {"ndsp=", &t->ndsp, &t->ndspline},       {"before=", &t->before, &t->beforeline},
        {"after=", &t->after, &t->afterline},
    };
    bool other = false;
    char word[pg_namesize];
    while (gen_getcmd(word, sizeof word)) {
        bool done = false;
        for (const member& m : members) {
            if (str_eq(word, m.word)) {
                pg_getstr(m.text, m.line);
                other = true;
                done = true;
                break;
            }
        }
        if (done) continue;
        if (str_eq(word, "fnc=")) {
            pg_getstr(&t->fnc, &t->fncline);
        } else if (str_eq(word, "fncitm=")) {
            char value[pg_namesize];
            gen_getval(value, sizeof value);
            t->fncitm = pg_needitem(value);
        } else if (str_eq(word, "mand")) {
            t->flags = static_cast<std::uint16_t>(t->flags | pg_tb_mand);
            other = true;
        } else if (str_eq(word, "quick")) {
            t->flags = static_cast<std::uint16_t>(t->flags | pg_tb_quick);
            other = true;
        } else {
            gen_worderror("? Unrecognized option in 'table' command",
                          "a table takes title=, bt=, key=, nam=, nitm=, ksam=, ndsp=, before=, after=, fnc=, "
                          "fncitm=, mand and quick");
        }
    }
    if (t->fnc != nullptr) {
        if (other) gen_error("? 'fnc=' may not be used with other options in 'table' command");
        if (t->fncitm == nullptr) gen_error("? Missing 'fncitm=' option in 'table' command");
    } else if (t->key == nullptr) {
        gen_error("? Missing 'key=' option in 'table' command");
    }
}

void pg_tblitmdef() {
    pg_table* t = pg.curtable;
    if (t == nullptr) gen_error("? Use the 'table' command before 'tblitm'");
    if (t->fnc != nullptr) gen_error("? Do not use 'tblitm' on tables with 'fnc=' option");
    pg_tblitm* ti = pg_append(t->tblitms, "? Out of memory defining search key item");
    ti->dst = "NULL";
    ti->ind = "0";
    ti->wid = "0";
    ti->line = gen_wordline;

    char word[pg_namesize];
    while (gen_getcmd(word, sizeof word)) {
        if (str_eq(word, "dst=")) {
            pg_getstr(&ti->dst, &ti->dstline);
        } else if (str_eq(word, "src=")) {
            pg_getstr(&ti->src, &ti->srcline);
        } else if (str_eq(word, "hdr=")) {
            pg_getstr(&ti->hdr, &ti->hdrline);
        } else if (str_eq(word, "ind=")) {
            pg_getstr(&ti->ind, &ti->indline);
        } else if (str_eq(word, "wid=")) {
            pg_getstr(&ti->wid, &ti->widline);
        } else if (str_eq(word, "nodsp")) {
            ti->flags = static_cast<std::uint16_t>(ti->flags | pg_ti_nodsp);
        } else if (str_eq(word, "hide")) {
            ti->flags = static_cast<std::uint16_t>(ti->flags | pg_ti_hide);
        } else if (str_eq(word, "newline")) {
            ti->flags = static_cast<std::uint16_t>(ti->flags | pg_ti_newline);
        } else if (str_eq(word, "key")) {
            ti->flags = static_cast<std::uint16_t>(ti->flags | pg_ti_key);
            t->keyitm = ti;
        } else {
            gen_worderror("? Unrecognized option in 'table' command",
                          "tblitm takes dst=, src=, hdr=, ind=, wid=, nodsp, hide, newline and key");
        }
    }
    if (ti->src == nullptr) gen_error("? Missing 'src=' option in 'tblitm' command");
    if (ti->hdr == nullptr) gen_error("? Missing 'hdr=' option in 'tblitm' command");
    // Only items defined on earlier lines are found; otherwise dst stays a
    // plain C expression.
    ti->item = pg_finditem(ti->dst);
}

void pg_link() {
    pg_dstwarnings();
    std::int16_t n = 0;  // the table count is 16-bit
    for (const auto& tp : pg.tables) {
        pg_table* t = tp.get();
        n = static_cast<std::int16_t>(static_cast<std::uint16_t>(n + 1));
        if (t->fnc != nullptr) {
            // fncitm was required when the table was read.
            pg_opt* o = pg_newopt(t->fncitm, pg_tbl);
            o->text = t->fnc;
            o->line = t->fncline;
            continue;
        }
        if (t->tblitms.empty()) gen_error("? All tables must have at least one item");
        if (t->keyitm == nullptr) t->keyitm = t->tblitms.front().get();
        if (const pg_tblitm* ki = t->keyitm; ki->item == nullptr)
            gen_errorwhy("? All tables must use a key item defined on the page", ki->line, [&] {
                return ki->dstline == 0 ? "its key column has no dst=, which must name an item of the page"
                                        : "its key column's " + pg_dstwhy(*ki);
            });
        pg_opt* o = pg_newopt(t->keyitm->item, pg_tbl);
        o->line = 0;  // a name of the generated code
        o->own = mem_newbuf(pg_textsize);
        if (!o->own) gen_error("? Out of memory linking tables");
        std::snprintf(o->own.get(), pg_textsize, "%s_tf_%d", pg.hdr.prefix, n);
        o->text = o->own.get();
    }
}
