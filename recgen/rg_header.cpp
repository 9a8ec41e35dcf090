// recgen: the driver, the header section (record settings and field
// definitions) and the field lookup.

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>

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
gen_names<const rg_key> rg_keynames;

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
    rg_keynames.clear();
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

// The words of C that no name may be (names are lower case here), by
// length, and where the words of each length begin: a name is compared
// with the few words of its own length only.
constexpr std::string_view rg_keywords[] = {
    "do", "if",
    "asm", "for", "int",
    "auto", "bool", "case", "char", "else", "enum", "goto", "long", "true", "void",
    "break", "const", "false", "float", "short", "union", "while",
    "double", "extern", "inline", "return", "signed", "sizeof", "static", "struct", "switch", "typeof",
    "alignas", "alignof", "default", "nullptr", "typedef",
    "continue", "register", "restrict", "unsigned", "volatile",
    "constexpr",
    "thread_local",
    "static_assert", "typeof_unqual",
};
constexpr std::size_t rg_kwlongest = 13;
constexpr auto rg_kwstart = [] {
    std::array<std::size_t, rg_kwlongest + 2> start{};
    std::size_t i = 0;
    for (std::size_t len = 0; len <= rg_kwlongest + 1; ++len) {
        while (i < std::size(rg_keywords) && rg_keywords[i].size() < len) ++i;
        start[len] = i;
    }
    return start;
}();
static_assert(std::is_sorted(std::begin(rg_keywords), std::end(rg_keywords),
                             [](std::string_view a, std::string_view b) { return a.size() < b.size(); }) &&
              rg_kwstart[rg_kwlongest + 1] == std::size(rg_keywords));

bool rg_keyword(std::string_view name) {
    if (name.size() > rg_kwlongest) return false;
    for (std::size_t i = rg_kwstart[name.size()]; i < rg_kwstart[name.size() + 1]; ++i)
        if (rg_keywords[i][0] == name[0] && rg_keywords[i] == name) return true;
    return false;
}

// The characters of a C name (in lower case), by code.
constexpr auto rg_namechars = [] {
    std::array<bool, 256> in{};
    for (int c = 'a'; c <= 'z'; ++c) in[static_cast<std::size_t>(c)] = true;
    for (int c = '0'; c <= '9'; ++c) in[static_cast<std::size_t>(c)] = true;
    in['_'] = true;
    return in;
}();
bool rg_namechar(char c) { return rg_namechars[static_cast<unsigned char>(c)]; }

std::string rg_quote(std::string_view name) { return "'" + std::string(name) + "'"; }

// The name in lower case, when it differs from the name as written.
std::string rg_lowered(const char* name) {
    std::string lower = name;
    str_lwr(lower.data());
    return lower == name ? std::string() : lower;
}

// Whether a type value has the shape of a type code: a code without a
// number, or a code with one followed by decimal digits.
bool rg_typeshape(const std::string& value) {
    for (const char* code : {"ch", "dt", "tm"})
        if (value == code) return true;
    for (const char* code : {"st", "rs", "sh", "ln", "fl", "db"}) {
        if (value.size() < 3 || value.compare(0, 2, code) != 0) continue;
        return value.find_first_not_of("0123456789", 2) == std::string::npos;
    }
    return false;
}

// The header commands, for the note after an unknown one.
const char rg_commands[] =
    "the header commands are prefix=, file=, desc=, hlp=, rnam=, eabt=, xpfnc=, demmax= and recsiz=";

}  // namespace

namespace {

// The warning about a name, put together only when there is one; an index
// or a key name is shown in the generated name it does not fit.
[[gnu::cold, gnu::noinline]] void rg_namewarn(const char* what, std::string_view name, std::int32_t line,
                                              const char* fault) {
    gen_warnwhy(line, [&] {
        std::string text = std::string(what) + " name " + rg_quote(name) + fault;
        if (what[0] != 'f') text += std::string(rg_rec.prefix) + (what[0] == 'i' ? "_i_" : "_k_") + std::string(name);
        return text;
    });
}

}  // namespace

void rg_checkname(const char* what, std::string_view name, std::int32_t line, bool member) {
    bool chars = !name.empty();
    for (std::size_t i = 0; chars && i < name.size(); ++i) chars = rg_namechar(name[i]);
    if (!member) {
        if (!chars) rg_namewarn(what, name, line, " does not fit in a C name: ");
        return;
    }
    if (!chars || (name[0] >= '0' && name[0] <= '9'))
        rg_namewarn(what, name, line, " is not a C identifier: the generated structures cannot hold it");
    else if (rg_keyword(name))
        rg_namewarn(what, name, line, " is a C keyword: the generated structures cannot hold it");
    else if (name.starts_with("__"))
        rg_namewarn(what, name, line, " is a reserved identifier in C");
}

void rg_headsec() {
    rg_readhead();
    rg_wrheader();
    rg_wrdeclheads();
    rg_wrinithead();
}

void rg_readhead() {
    rg_defaults();
    const gen_option texts[] = {
        {"file=", rg_rec.file, &rg_rec.fileline},       {"desc=", rg_rec.desc, &rg_rec.descline},
        {"hlp=", rg_rec.hlp, &rg_rec.hlpline},          {"rnam=", rg_rec.rnam, &rg_rec.rnamline},
        {"eabt=", rg_rec.eabt, &rg_rec.eabtline},       {"xpfnc=", rg_rec.xpfnc, &rg_rec.xpfncline},
        {"demmax=", rg_rec.demmax, &rg_rec.demmaxline},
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
            if (rg_rec.count != 0)
                gen_error("? Prefix cannot be changed after fields defined",
                          "the first field is defined here, and the prefix names its generated code",
                          rg_fields.front().line);
            gen_getval(rg_rec.prefix, sizeof rg_rec.prefix);
            continue;
        }
        if (gen_textopt(word, texts)) continue;
        if (str_eq(word, "recsiz=")) {
            char value[rg_namesize];
            gen_getval(value, sizeof value);
            rg_rec.recsiz = gen_getnum(value);
            rg_rec.recsizline = gen_valueline;
        } else {
            gen_worderror("? Unrecognized command", rg_commands);
        }
    }
}

void rg_deffield(std::string_view name) {
    const std::int32_t line = gen_wordline;
    rg_field* f = mem_append(rg_fields);
    if (f == nullptr) gen_error("? Out of memory defining field");
    // The count and the size are 16-bit numbers in the generated code; past
    // them the C would not compile (or would mean another record).
    if (rg_rec.count == INT16_MAX) gen_error("? Record too large");
    rg_rec.count = static_cast<std::int16_t>(rg_rec.count + 1);
    if (name.size() > rg_namesize - 1u)
        gen_errorwhy("? Field name too long", [&] {
            return "a name holds at most " + std::to_string(rg_namesize - 1) + " characters; this one has " +
                   std::to_string(name.size());
        });
    std::memcpy(f->name, name.data(), name.size());
    f->name[name.size()] = '\0';
    f->namelen = static_cast<std::uint8_t>(name.size());
    f->line = line;
    const rg_field* first = rg_fieldnames.first(f->id(), f);
    if (first == nullptr) gen_error("? Out of memory defining field");

    char word[rg_namesize];
    if (!gen_getcmd(word, sizeof word))
        gen_errorwhy("? Missing type definition for field", [&] {
            return rg_quote(name) + " is taken as the name of a field, which needs typ=TYPE; "
                                    "the header section ends at the line 'indexes'";
        });
    if (!str_eq(word, "typ="))
        gen_worderror("? Illegal option for field", str_eq(word, "typ") ? "write typ= and the type, without a blank"
                                                                         : "a field is its name and typ=TYPE");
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
    if (!found) {
        gen_errorwhy("? Illegal data type", [&] {
            const std::string lower = rg_lowered(value);
            return !lower.empty() && rg_typeshape(lower)
                       ? "types are written in lower case: " + lower
                       : "a type is st, rs, sh, ln, fl or db with a number (st20), or ch, dt or tm";
        });
    }

    rg_rec.used[f->type] = true;
    const std::int16_t bytes =
        (f->type == rg_st || f->type == rg_rs) ? f->number : rg_typebytes[f->type];
    if (rg_rec.size + bytes > INT16_MAX) gen_error("? Record too large");
    rg_rec.size = static_cast<std::int16_t>(rg_rec.size + bytes);

    if (first != f)
        gen_warnwhy(line, [&] {
            return "a second field named " + rg_quote(name) + " (the first is at line " +
                   std::to_string(first->line) + "): the generated structures cannot hold both";
        });
    rg_checkname("field", name, line, true);
}

namespace {

// The definition of that name, or the error message; under --batch its
// note tells when the name in lower case is defined (what: "fields",
// "indexes").
template <class T>
T* rg_findnamed(const gen_names<T>& names, const char* name, const char* message, const char* what) {
    if (T* d = names.find(name)) return d;
    gen_errorwhy(message, [&] {
        const std::string lower = rg_lowered(name);
        return !lower.empty() && names.find(lower) != nullptr
                   ? std::string(what) + " are named in lower case: " + lower
                   : std::string();
    });
}

}  // namespace

const rg_field* rg_findfield(const char* name) {
    return rg_findnamed(rg_fieldnames, name, "? No field by that name", "fields");
}

const rg_index* rg_findindex(const char* name) {
    return rg_findnamed(rg_indexnames, name, "? No index by that name", "indexes");
}
