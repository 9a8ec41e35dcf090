// recgen: the index section, the key section and the index lookup.

#include "gen.h"
#include "rg.h"
#include "runtime.h"

void rg_idxsec() {
    rg_wridxheads();
    char name[rg_namesize];
    while (gen_nextcmd(name, sizeof name, "keys", "? Unexpected EOF before 'keys' section")) {

        rg_index* x = mem_append(rg_indexes);
        if (x == nullptr) gen_error("? Out of memory defining index");
        str_cpy(x->name, name);
        if (!rg_indexnames.add(x->name, x)) gen_error("? Out of memory defining index");
        str_cpy(x->file, "\"index.dat\"");
        str_cpy(x->desc, "\"index file\"");
        str_cpy(x->bfac, "8");
        str_cpy(x->mksz, "63");
        const gen_option options[] = {
            {"file=", x->file}, {"desc=", x->desc}, {"bfac=", x->bfac}, {"mksz=", x->mksz}};

        char word[rg_textsize];
        while (gen_getcmd(word, sizeof word) == 0)
            if (!gen_textopt(word, options)) gen_error("? Illegal option in 'index' command");
        rg_wrindex(*x);
    }
    rg_wrkeysline();
}

void rg_keysec() {
    // The option texts of the key line being read, at their full size.
    char prefix[rg_textsize];
    char bufsiz[rg_textsize];
    char fnc[rg_textsize];
    char min[rg_textsize];
    const gen_option options[] = {
        {"prefix=", prefix}, {"bufsiz=", bufsiz}, {"min=", min}, {"fnc=", fnc}};

    char name[rg_namesize];
    while (gen_nextcmd(name, sizeof name, "code", "? Unexpected EOF before 'code' section")) {

        rg_key* k = mem_append(rg_keys);
        if (k == nullptr) gen_error("? Out of memory defining key");
        str_cpy(k->name, name);
        k->index = nullptr;
        str_cpy(prefix, "\"\"");
        str_cpy(bufsiz, "ddf_kb_siz");
        fnc[0] = '\0';
        str_cpy(min, "1");

        char word[rg_textsize];
        while (gen_getcmd(word, sizeof word) == 0) {
            if (str_eq(word, "fld=")) {
                if (!mem_push(k->fields, rg_keyfld{nullptr}))
                    gen_error("? Out of memory defining field for key");
                char value[rg_namesize];
                gen_getval(value, sizeof value);
                k->fields.back().field = rg_findfield(value);
            } else if (str_eq(word, "index=")) {
                char value[rg_namesize];
                gen_getval(value, sizeof value);
                k->index = rg_findindex(value);
            } else if (!gen_textopt(word, options)) {
                gen_error("? Illegal option in 'key' command");
            }
        }
        if (k->index == nullptr) gen_error("? Missing 'index=' option in 'key' command");
        if (fnc[0] == '\0' && k->fields.empty())
            gen_error("? Either 'fld=' or 'fnc=' must be given in 'key' command");
        const bool kept = mem_try([&] {
            k->prefix = prefix;
            k->bufsiz = bufsiz;
            k->fnc = fnc;
            k->min = min;
        });
        if (!kept) gen_error("? Out of memory defining key");
    }
    rg_wrkeys();
}

const rg_index* rg_findindex(const char* name) {
    if (const rg_index* x = rg_indexnames.find(name)) return x;
    gen_error("? No index by that name");
}

