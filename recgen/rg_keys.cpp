// recgen: the index section, the key section and the index lookup.

#include <cstring>

#include "gen.h"
#include "rg.h"
#include "runtime.h"

void rg_idxsec() {
    rg_wridxheads();
    char name[rg_namesize];
    while (gen_nextcmd(name, sizeof name, "keys", "? Unexpected EOF before 'keys' section")) {

        rg_index* x = jmp_append(rg_indexes);
        if (x == nullptr) gen_error("? Out of memory defining index");
        str_cpy(x->name, name);
        if (!rg_indexnames.add()) gen_error("? Out of memory defining index");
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

namespace {

// The fields a key line names, looked up a batch at a time (at the end of
// the line, or before anything else on it can fail), so that the memory of
// the look-ups is asked for together rather than waited for name by name.
// The outcome and the order of every message stay those of looking each
// name up as it is read: the first unknown name is the error.
class rg_fieldbatch {
public:
    // One fld= of the key: room for its field, and its name read into the
    // batch. A failure on the way is reported after the names waiting.
    void take(rg_key& key) {
        if (!add_field(key)) {
            resolve(key);
            gen_error("? Out of memory defining field for key");
        }
        if (count_ == capacity) resolve(key);
        entry& e = entries_[count_];
        std::memset(e.name, 0, rg_namesize);  // a name has zeros after it
        const char* const at = gen_cursor;
        if (str_token(&gen_cursor, e.name, rg_namesize) != 0) {
            resolve(key);
            gen_cursor = at;
            gen_getval(e.name, rg_namesize);  // reports the value as it does
        }
        e.place = key.fields.size() - 1;
        e.hash = rg_fieldnames.hash(e.name);
        rg_fieldnames.prefetch_slot(e.hash);
        ++count_;
    }

    // Every name waiting, looked up into its field of the key.
    void resolve(rg_key& key) {
        const std::size_t n = count_;
        count_ = 0;
        for (std::size_t i = 0; i < n; ++i) rg_fieldnames.prefetch_def(entries_[i].hash);
        for (std::size_t i = 0; i < n; ++i) {
            const entry& e = entries_[i];
            const rg_field* f = rg_fieldnames.find_padded(e.name, e.hash);
            key.fields[e.place].field = f != nullptr ? f : rg_findfield(e.name);  // reports the name
        }
    }

private:
    // One more field of a key, its field still to be looked up; false when
    // there is no memory for it. Room comes sixteen fields at a time, which
    // holds the fields of most keys in one allocation.
    static bool add_field(rg_key& key) {
        return jmp_try([&] {
            if (key.fields.size() == key.fields.capacity()) key.fields.reserve(key.fields.size() + 16);
            key.fields.push_back(rg_keyfld{nullptr});
        });
    }

    static constexpr std::size_t capacity = 16;
    struct entry {
        std::size_t place;  // in the key's fields
        std::uint32_t hash;
        char name[rg_namesize];
    };
    entry entries_[capacity];
    std::size_t count_ = 0;
};

}  // namespace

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

        rg_key* k = jmp_append(rg_keys);
        if (k == nullptr) gen_error("? Out of memory defining key");
        str_cpy(k->name, name);
        k->index = nullptr;
        str_cpy(prefix, "\"\"");
        str_cpy(bufsiz, "ddf_kb_siz");
        fnc[0] = '\0';
        str_cpy(min, "1");

        rg_fieldbatch batch;
        char word[rg_textsize];
        while (gen_getcmd(word, sizeof word) == 0) {
            if (str_eq(word, "fld=")) {
                batch.take(*k);
                continue;
            }
            batch.resolve(*k);
            if (str_eq(word, "index=")) {
                char value[rg_namesize];
                gen_getval(value, sizeof value);
                k->index = rg_findindex(value);
            } else if (!gen_textopt(word, options)) {
                gen_error("? Illegal option in 'key' command");
            }
        }
        batch.resolve(*k);
        if (k->index == nullptr) gen_error("? Missing 'index=' option in 'key' command");
        if (fnc[0] == '\0' && k->fields.empty())
            gen_error("? Either 'fld=' or 'fnc=' must be given in 'key' command");
        const bool kept = jmp_try([&] {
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

