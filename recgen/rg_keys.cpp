// recgen: the index section, the key section and the index lookup.

#include <string>

#include "gen.h"
#include "rg.h"
#include "runtime.h"

void rg_idxsec() {
    rg_wridxheads();
    char name[rg_namesize];
    while (gen_nextcmd(name, sizeof name, "keys", "? Unexpected EOF before 'keys' section")) {

        const std::int32_t line = gen_wordline;
        rg_index* x = mem_append(rg_indexes);
        if (x == nullptr) gen_error("? Out of memory defining index");
        str_cpy(x->name, name);
        x->line = line;
        const rg_index* first = rg_indexnames.first(x->name, x);
        if (first == nullptr) gen_error("? Out of memory defining index");
        str_cpy(x->file, "\"index.dat\"");
        str_cpy(x->desc, "\"index file\"");
        str_cpy(x->bfac, "8");
        str_cpy(x->mksz, "63");
        const gen_option options[] = {{"file=", x->file, &x->fileline},
                                      {"desc=", x->desc, &x->descline},
                                      {"bfac=", x->bfac, &x->bfacline},
                                      {"mksz=", x->mksz, &x->mkszline}};

        char word[rg_textsize];
        while (gen_getcmd(word, sizeof word))
            if (!gen_textopt(word, options))
                gen_worderror("? Illegal option in 'index' command",
                              "an index takes file=, desc=, bfac= and mksz=");
        if (first != x)
            gen_warnwhy(line, [&] {
                return "a second index named '" + std::string(x->name) + "' (the first is at line " +
                       std::to_string(first->line) + "): both have the same generated names";
            });
        rg_checkname("index", x->name, line, false);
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
    std::int32_t prefixline, bufsizline, fncline, minline;
    const gen_option options[] = {{"prefix=", prefix, &prefixline},
                                  {"bufsiz=", bufsiz, &bufsizline},
                                  {"min=", min, &minline},
                                  {"fnc=", fnc, &fncline}};

    char name[rg_namesize];
    while (gen_nextcmd(name, sizeof name, "code", "? Unexpected EOF before 'code' section")) {

        const std::int32_t line = gen_wordline;
        rg_key* k = mem_append(rg_keys);
        if (k == nullptr) gen_error("? Out of memory defining key");
        str_cpy(k->name, name);
        k->index = nullptr;
        k->line = line;
        const rg_key* first = rg_keynames.first(k->name, k);
        if (first == nullptr) gen_error("? Out of memory defining key");
        str_cpy(prefix, "\"\"");
        str_cpy(bufsiz, "ddf_kb_siz");
        fnc[0] = '\0';
        str_cpy(min, "1");
        prefixline = bufsizline = fncline = minline = 0;

        char word[rg_textsize];
        while (gen_getcmd(word, sizeof word)) {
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
                gen_worderror("? Illegal option in 'key' command",
                              "a key takes index=, fld=, fnc=, prefix=, bufsiz= and min=");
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
        k->prefixline = prefixline;
        k->bufsizline = bufsizline;
        k->fncline = fncline;
        k->minline = minline;
        if (first != k)
            gen_warnwhy(line, [&] {
                return "a second key named '" + std::string(k->name) + "' (the first is at line " +
                       std::to_string(first->line) + "): both have the same generated names";
            });
        rg_checkname("key", k->name, line, false);
    }
    rg_wrkeys();
}
