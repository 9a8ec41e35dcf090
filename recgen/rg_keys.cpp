// recgen: the index section, the key section and the index lookup.

#include "gen.h"
#include "rg.h"
#include "runtime.h"

namespace {

bool rg_addkeyfld(rg_key& key) {
    if (plat_alloc_fault()) return false;
    try {
        key.fields.push_back(rg_keyfld{nullptr});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

}  // namespace

bool rg_textopt(const char* word, const rg_option* options, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (str_eq(word, options[i].command)) {
            gen_getval(options[i].value, rg_textsize);
            return true;
        }
    }
    return false;
}

void rg_idxsec() {
    rg_wridxheads();
    for (;;) {
        if (gen_getline() != 0) gen_error("? Unexpected EOF before 'keys' section");
        char name[rg_namesize];
        if (gen_getcmd(name, sizeof name) != 0) continue;
        if (str_eq(name, "keys")) {
            rg_wrkeysline();
            return;
        }

        rg_index* x = rg_append(rg_indexes);
        if (x == nullptr) gen_error("? Out of memory defining index");
        str_cpy(x->name, name);
        str_cpy(x->file, "\"index.dat\"");
        str_cpy(x->desc, "\"index file\"");
        str_cpy(x->bfac, "8");
        str_cpy(x->mksz, "63");
        const rg_option options[] = {
            {"file=", x->file}, {"desc=", x->desc}, {"bfac=", x->bfac}, {"mksz=", x->mksz}};

        char word[rg_textsize];
        while (gen_getcmd(word, sizeof word) == 0)
            if (!rg_textopt(word, options)) gen_error("? Illegal option in 'index' command");
        rg_wrindex(*x);
    }
}

void rg_keysec() {
    for (;;) {
        if (gen_getline() != 0) gen_error("? Unexpected EOF before 'code' section");
        char name[rg_namesize];
        if (gen_getcmd(name, sizeof name) != 0) continue;
        if (str_eq(name, "code")) {
            rg_wrkeys();
            return;
        }

        rg_key* k = rg_append(rg_keys);
        if (k == nullptr) gen_error("? Out of memory defining key");
        str_cpy(k->name, name);
        k->index = nullptr;
        str_cpy(k->prefix, "\"\"");
        str_cpy(k->bufsiz, "ddf_kb_siz");
        k->fnc[0] = '\0';
        str_cpy(k->min, "1");
        const rg_option options[] = {
            {"prefix=", k->prefix}, {"bufsiz=", k->bufsiz}, {"min=", k->min}, {"fnc=", k->fnc}};

        char word[rg_textsize];
        while (gen_getcmd(word, sizeof word) == 0) {
            if (str_eq(word, "index=")) {
                char value[rg_namesize];
                gen_getval(value, sizeof value);
                k->index = rg_findindex(value);
            } else if (str_eq(word, "fld=")) {
                if (!rg_addkeyfld(*k)) gen_error("? Out of memory defining field for key");
                char value[rg_namesize];
                gen_getval(value, sizeof value);
                k->fields.back().field = rg_findfield(value);
            } else if (!rg_textopt(word, options)) {
                gen_error("? Illegal option in 'key' command");
            }
        }
        if (k->index == nullptr) gen_error("? Missing 'index=' option in 'key' command");
        if (k->fnc[0] == '\0' && k->fields.empty())
            gen_error("? Either 'fld=' or 'fnc=' must be given in 'key' command");
    }
}

const rg_index* rg_findindex(const char* name) {
    for (const auto& x : rg_indexes)
        if (str_eq(x->name, name)) return x.get();
    gen_error("? No index by that name");
}

std::string rg_keyfnc(const rg_key& key) {
    if (key.fields.empty()) return key.fnc;
    return std::string(rg_rec.prefix) + "_kf_" + key.name;
}
