// pagegen: the notes that follow an error under --batch where its message
// alone leaves the author guessing.

#include <string>
#include <string_view>

#include "gen.h"
#include "pg.h"
#include "runtime.h"

namespace {

// The item options that take no value, and those that take one (without
// their '=').
constexpr std::string_view pg_bare[] = {"nochg",    "caps",     "single", "alpha",  "noblank",
                                        "autotable", "longyear", "shortyear", "dollar", "comma"};
constexpr std::string_view pg_valued[] = {"at",     "fld",    "before", "after",  "input",   "display",
                                          "clear",  "init",   "allow",  "alwrec", "alwdst",  "alwopt",
                                          "initstr", "width", "places", "subscr"};

// Taking the array by reference lets N be deduced, so one search serves both tables; the match is
// exact and case counts.
template <std::size_t N>
bool pg_among(std::string_view word, const std::string_view (&words)[N]) {
    for (const std::string_view w : words)
        if (w == word) return true;
    return false;
}

}  // namespace

// An empty word gets an empty note, which also keeps back() below from being called on an empty
// view.
std::string pg_itemoptnote(const char* word) {
    const std::string_view w = word;
    if (w.empty()) return {};
    // "caps=" is cut to "caps", found among the bare options, and noted as taking no value.
    if (w.back() == '=' && pg_among(w.substr(0, w.size() - 1), pg_bare))
        return "'" + std::string(w.substr(0, w.size() - 1)) + "' takes no value";
    // "width" alone lands here and is shown as "width="; "width=" matches neither test and gets
    // the general note.
    if (w.back() != '=' && pg_among(w, pg_valued))
        return "'" + std::string(w) + "' needs '=' and its value, without a blank: " + std::string(w) + "=";
    return "the options of an item are listed in pctools-pagedef(5)";
}

std::string pg_itemnote(const char* name) {
    std::string lower = name;
    // Lowered in place in the copy, so name stays as written for the comparison below.
    str_lwr(lower.data());
    // The lower-case form is suggested only if it differs from name and such an item exists
    // already.
    if (lower != name && pg_finditem(lower.c_str()) != nullptr) return "items are named in lower case: " + lower;
    return "only items defined on the lines above are found";
}

std::string pg_markernote(char name, bool entry) {
    // Seven bits keep the index inside the 128 entries of a mark table.
    const unsigned char c = static_cast<unsigned char>(name) & 0x7F;
    if (c == 0) return {};
    const pg_settings& h = pg.hdr;
    const char own = entry ? h.entrychr : h.displaychr;
    const char other = entry ? h.displaychr : h.entrychr;
    std::string note = std::string("the image has no ") + (entry ? "entry" : "display") + " marker " + own + name;
    // Looks in the table of the opposite kind, where row 0 means no such marker.
    if (pg.marks[entry ? pg_mark_display : pg_mark_entry].at[c].row != 0)
        note += std::string("; it has the ") + (entry ? "display" : "entry") + " marker " + other + name +
                ", for " + (entry ? "display" : "entry") + " items";
    return note;
}
