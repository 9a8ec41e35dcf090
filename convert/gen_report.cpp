// Converter frame: the Linux options, the names a run takes and shows, and
// the report of --batch.

#include <cstring>
#include <span>

#include "gen.h"
#include "gen_linemap.h"
#include "plat.h"
#include "runtime.h"

// Turns a converter's command line into the settings of one run, and words its failures for
// --batch. gen_options clears the settings, then front_options matches the arguments against
// gen_opts and hands them to gen_take, which stores them in the globals here, in front_batch or in
// the line map's prefix list.
bool gen_linedirs = false;
std::string gen_srcname;
std::string gen_outdir;

const char* const gen_optionhelp[gen_noptionhelp] = {
    "  --batch              no banner, no key wait, reports as FILE:LINE: error: MESSAGE",
    "  --line-directives    #line directives that map the generated C to the definition",
    "  --line-prefix-map=OLD=NEW  names in those directives: OLD at the start becomes NEW",
    "  --output-dir=DIR     write the outputs into DIR",
    "  --source-name=FILE   the definition's name to show in reports and directives",
};

namespace {

const front_opt gen_opts[] = {
    {"batch"},
    {"line-directives"},
    {"line-prefix-map", 0, true},
    {"output-dir", 0, true},
    {"source-name", 0, true},
    front_warnopts[0],
    front_warnopts[1],
    front_warnopts[2],
};

void gen_options_reset() {
    gen_linedirs = false;
    gen_srcname.clear();
    gen_outdir.clear();
    // The prefix list only grows as options are taken, so without this a second run in the same
    // process would still apply the first one's mappings.
    gen_map_noprefixes();
}
const state_resetter gen_options_resetter{gen_options_reset};

bool gen_take(void*, const front_opt& o, const char* value) {
    if (front_warntake(o)) return true;
    const std::string_view name = o.name;
    if (name == "batch") {
        front_batch = true;
    } else if (name == "line-directives") {
        gen_linedirs = true;
    } else if (name == "line-prefix-map") {
        // OLD=NEW, split at the first '=' (OLD may be empty: every name).
        const char* eq = std::strchr(value, '=');
        // "a=b=c" maps a to "b=c", "=x" has an empty OLD, and "abc" is refused.
        if (eq == nullptr) return false;
        gen_map_addprefix(std::string_view(value, static_cast<std::size_t>(eq - value)), eq + 1);
    } else if (name == "output-dir") {
        if (value[0] == '\0') return false;
        gen_outdir = value;
    } else {
        // This branch takes every name not tested above, so an option added to gen_opts needs its
        // own test or its value lands in gen_srcname.
        if (value[0] == '\0') return false;
        gen_srcname = value;
    }
    return true;
}

}  // namespace

std::vector<char*> gen_options(const gen_profile& profile, int argc, char** argv) {
    gen_options_reset();
    front_batch = false;
    const front_optresult r = front_options(argc, argv, gen_opts, gen_take, nullptr);
    if (r.first < 0) {
        gen_start(profile);
        front_optfail(r);
    }
    return front_positional(argc, argv, r.first);
}

void gen_batchreport(const char* message) {
    front_report(front_kind::error, gen_lastline, message);
    // Zero means that no input line has been read, so there is no text to show. For a continued
    // line the number is that of the last physical line read, while gen_line holds the joined
    // text.
    if (gen_lastline != 0) {
        front_say(" <");
        front_sayglyphs(gen_line, std::strlen(gen_line));
        front_say(">");
        front_endline();
    }
}

void gen_openfail() {
    if (front_batch) {
        // Taken first: the console's own calls may change the reason.
        front_reportwhy("Error opening input file", plat_errtext());
        jmp_abort();
    }
    jmp_fatal("? Error opening input file");
}
