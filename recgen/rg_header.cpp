// recgen: the driver, the header section (record settings and field
// definitions) and the field lookup.

#include <cstring>

#include "gen.h"
#include "rg.h"
#include "runtime.h"

const char* const rg_typecode[rg_ntypes] = {"st", "rs", "ch", "sh", "ln", "fl", "db", "dt", "tm"};

rg_header rg_rec;
std::deque<rg_field> rg_fields;
std::deque<rg_index> rg_indexes;
std::vector<std::unique_ptr<rg_key>> rg_keys;
gen_names<const rg_field> rg_fieldnames;
gen_names<const rg_index> rg_indexnames;

const gen_profile rg_profile = {
    .banner = "RECGEN V1.1(106) - DDF Input file conversion",
    .usage = "Usage: recgen <basename>",
    .inext = ".d",
    .outext = {".dh", ".da", ".dx", ".di"},
    .rawmode = false,
    .getstr = false,
};

int rg_main(int argc, char** argv) { return gen_main(rg_profile, argc, argv, rg_run); }

void rg_run() {
    rg_headsec();
    rg_idxsec();
    rg_keysec();
    rg_copycode();
}

namespace {

// Bytes a field of each type adds to the record (st and rs: their number).
constexpr std::int16_t rg_typebytes[rg_ntypes] = {0, 0, 1, 2, 4, 4, 8, 4, 2};

void rg_defaults() {
    rg_rec = rg_header{};
    str_cpy(rg_rec.prefix, "mas");
    str_cpy(rg_rec.file, "\"master.dat\"");
    str_cpy(rg_rec.desc, "\"master file\"");
    str_cpy(rg_rec.hlp, "\"hlpfil\"");
    str_cpy(rg_rec.rnam, "\"record\"");
    str_cpy(rg_rec.eabt, "apl_ddferr");
    rg_fields.clear();
    rg_indexes.clear();
    rg_keys.clear();
    rg_fieldnames.clear();
    rg_indexnames.clear();
}

// The number after a type code: a whole decimal number with at least one
// digit (a lone '-', which gen_getnum takes as 0, is no length). The data run
// time keeps it in 8 bits, so a number outside 0 to 255 would silently give
// another record layout; it is refused like a malformed one.
std::uint8_t rg_typenum(const char* text) {
    const std::int16_t n = gen_getnum(text);
    const char* digits = text + (*text == '-' ? 1 : 0);
    if (*digits == '\0') gen_error("? Illegal number");
    while (*digits == '0') ++digits;
    // More than three significant digits could have wrapped into range.
    if (std::strlen(digits) > 3 || n < 0 || n > 255) gen_error("? Illegal number");
    return static_cast<std::uint8_t>(n);
}

}  // namespace

void rg_headsec() {
    rg_readhead();
    rg_wrheader();
    rg_wrdeclheads();
    rg_wrinithead();
}

void rg_readhead() {
    rg_defaults();
    const gen_option texts[] = {
        {"file=", rg_rec.file},   {"desc=", rg_rec.desc},   {"hlp=", rg_rec.hlp},
        {"rnam=", rg_rec.rnam},   {"eabt=", rg_rec.eabt},   {"xpfnc=", rg_rec.xpfnc},
        {"demmax=", rg_rec.demmax},
    };
    // The first word is taken whole, so that an over-long field name can be
    // refused rather than cut.
    char word[gen_linesize];
    while (gen_nextcmd(word, sizeof word, "indexes", "? Unexpected EOF before 'indexes' section")) {
        // Every command ends in '=': any other word names a field.
        const std::string_view w(word);
        if (w.empty() || w.back() != '=') {
            rg_deffield(w);
            continue;
        }
        if (str_eq(word, "prefix=")) {
            if (rg_rec.count != 0) gen_error("? Prefix cannot be changed after fields defined");
            gen_getval(rg_rec.prefix, sizeof rg_rec.prefix);
            continue;
        }
        if (gen_textopt(word, texts)) continue;
        if (str_eq(word, "recsiz=")) {
            char value[rg_namesize];
            gen_getval(value, sizeof value);
            rg_rec.recsiz = gen_getnum(value);
        } else {
            gen_error("? Unrecognized command");
        }
    }
}

void rg_deffield(std::string_view name) {
    rg_field* f = mem_append(rg_fields);
    if (f == nullptr) gen_error("? Out of memory defining field");
    // The count and the size are 16-bit numbers in the generated code; past
    // them the C would not compile (or would mean another record).
    if (rg_rec.count == INT16_MAX) gen_error("? Record too large");
    rg_rec.count = static_cast<std::int16_t>(rg_rec.count + 1);
    if (name.size() > rg_namesize - 1u) gen_error("? Field name too long");
    std::memcpy(f->name, name.data(), name.size());
    f->name[name.size()] = '\0';
    f->namelen = static_cast<std::uint8_t>(name.size());
    if (!rg_fieldnames.add(f->id(), f)) gen_error("? Out of memory defining field");

    char word[rg_namesize];
    if (gen_getcmd(word, sizeof word) != 0) gen_error("? Missing type definition for field");
    if (!str_eq(word, "typ=")) gen_error("? Illegal option for field");
    char value[rg_namesize];
    gen_getval(value, sizeof value);

    // Codes with a number, in the order they are tested (by their first
    // two characters), then those without (by the whole value).
    static const rg_type numbered[] = {rg_st, rg_rs, rg_sh, rg_ln, rg_fl, rg_db};
    static const rg_type plain[] = {rg_ch, rg_dt, rg_tm};
    bool found = false;
    for (rg_type t : numbered) {
        const char* code = rg_typecode[t];
        if (value[0] == code[0] && value[1] == code[1]) {
            f->type = t;
            f->number = rg_typenum(value + 2);
            found = true;
            break;
        }
    }
    for (rg_type t : plain) {
        if (found) break;
        if (str_eq(value, rg_typecode[t])) {
            f->type = t;
            found = true;
        }
    }
    if (!found) gen_error("? Illegal data type");

    rg_rec.used[f->type] = true;
    const std::int16_t bytes =
        (f->type == rg_st || f->type == rg_rs) ? f->number : rg_typebytes[f->type];
    if (rg_rec.size + bytes > INT16_MAX) gen_error("? Record too large");
    rg_rec.size = static_cast<std::int16_t>(rg_rec.size + bytes);
}

const rg_field* rg_findfield(const char* name) {
    if (const rg_field* f = rg_fieldnames.find(name)) return f;
    gen_error("? No field by that name");
}
