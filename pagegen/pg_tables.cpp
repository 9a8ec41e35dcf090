// pagegen: search keys, tables with their table items, and the linking of
// each table to the page item it is called from.

#include <cstdio>
#include <cstring>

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

// A text member of a table or table item, read with gen_getstr.
void pg_getstr(const char** member) {
    char* value = nullptr;
    gen_getstr(&value);
    *member = value;
}

}  // namespace

void pg_search() {
    pg_skey* key = pg_append(pg.skeys, "? Out of memory defining search key");
    key->nextbit = 1;

    char word[pg_namesize];
    while (gen_getcmd(word, sizeof word) == 0) {
        if (str_eq(word, "key=")) {
            gen_getval(key->key, sizeof key->key);
        } else if (str_eq(word, "fnc=")) {
            gen_getval(key->fnc, sizeof key->fnc);
        } else if (str_eq(word, "itm=")) {
            pg_searchitem(key);
        } else {
            gen_error("? Unrecognized option in 'search' command");
        }
    }
    if (key->key[0] == '\0') gen_error("? Missing 'key=' option in 'search' command");
    if (key->fnc[0] == '\0' && key->items.empty())
        gen_error("? Missing 'fnc=' or 'itm=' option in 'search' command");
}

void pg_tabledef() {
    pg_table* t = pg_append(pg.tables, "? Out of memory defining table key");
    pg.curtable = t;
    t->title = "\"Table\"";
    t->bt = "win_tbl";
    t->nam = "NULL";
    t->nitm = "NULL";
    t->ksam = "9";
    t->ndsp = "6";

    struct member {
        const char* word;
        const char** text;
    };
    const member members[] = {
        {"title=", &t->title}, {"bt=", &t->bt},         {"key=", &t->key},
        {"nam=", &t->nam},     {"nitm=", &t->nitm},     {"ksam=", &t->ksam},
        {"ndsp=", &t->ndsp},   {"before=", &t->before}, {"after=", &t->after},
    };
    bool other = false;
    char word[pg_namesize];
    while (gen_getcmd(word, sizeof word) == 0) {
        bool done = false;
        for (const member& m : members) {
            if (str_eq(word, m.word)) {
                pg_getstr(m.text);
                other = true;
                done = true;
                break;
            }
        }
        if (done) continue;
        if (str_eq(word, "fnc=")) {
            pg_getstr(&t->fnc);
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
            gen_error("? Unrecognized option in 'table' command");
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

    char word[pg_namesize];
    while (gen_getcmd(word, sizeof word) == 0) {
        if (str_eq(word, "dst=")) {
            pg_getstr(&ti->dst);
        } else if (str_eq(word, "src=")) {
            pg_getstr(&ti->src);
        } else if (str_eq(word, "hdr=")) {
            pg_getstr(&ti->hdr);
        } else if (str_eq(word, "ind=")) {
            pg_getstr(&ti->ind);
        } else if (str_eq(word, "wid=")) {
            pg_getstr(&ti->wid);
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
            gen_error("? Unrecognized option in 'table' command");
        }
    }
    if (ti->src == nullptr) gen_error("? Missing 'src=' option in 'tblitm' command");
    if (ti->hdr == nullptr) gen_error("? Missing 'hdr=' option in 'tblitm' command");
    // Only items defined on earlier lines are found; otherwise dst stays a
    // plain C expression.
    ti->item = pg_finditem(ti->dst);
}

void pg_link() {
    std::int16_t n = 0;  // the table count is 16-bit
    for (const auto& tp : pg.tables) {
        pg_table* t = tp.get();
        n = static_cast<std::int16_t>(static_cast<std::uint16_t>(n + 1));
        if (t->fnc != nullptr) {
            // fncitm was required when the table was read.
            pg_opt* o = pg_newopt(t->fncitm, pg_tbl);
            o->text = t->fnc;
            continue;
        }
        if (t->tblitms.empty()) gen_error("? All tables must have at least one item");
        if (t->keyitm == nullptr) t->keyitm = t->tblitms.front().get();
        if (t->keyitm->item == nullptr) gen_error("? All tables must use a key item defined on the page");
        pg_opt* o = pg_newopt(t->keyitm->item, pg_tbl);
        o->own = mem_newbuf(pg_textsize);
        if (!o->own) gen_error("? Out of memory linking tables");
        std::snprintf(o->own.get(), pg_textsize, "%s_tf_%d", pg.hdr.prefix, n);
        o->text = o->own.get();
    }
}
