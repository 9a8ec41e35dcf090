// Converter frame: the Linux options, the names a run takes and shows, the
// report of --batch, and the code-section lines with their #line directives.

#include <cstring>
#include <span>

#include "gen.h"
#include "plat.h"
#include "runtime.h"

bool gen_linedirs = false;
std::string gen_srcname;

const char* const gen_optionhelp[gen_noptionhelp] = {
    "  --batch              no banner, no key wait, reports as FILE:LINE: error: MESSAGE",
    "  --line-directives    #line directives in the code section, for the C compiler",
    "  --source-name=FILE   the definition's name to show in reports and directives",
};

namespace {

constexpr front_opt gen_opts[] = {
    {"batch"},
    {"line-directives"},
    {"source-name", 0, true},
};

// The line the compiler gives the next line of the initialization file, as
// the last directive set it; 0 before the first directive.
std::int32_t gen_nextout = 0;
// The last code line ended with a backslash: the compiler splices the next
// line to it, so no directive may come between them.
bool gen_spliced = false;

void gen_options_reset() {
    gen_linedirs = false;
    gen_srcname.clear();
    gen_nextout = 0;
    gen_spliced = false;
}
const state_resetter gen_options_resetter{gen_options_reset};

// A name as a C string literal: a quote, a backslash or a control byte
// escaped, so that any file name gives a valid directive.
void gen_putquoted(const std::string& name) {
    gen_put(gen_init, {"\""});
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            const char esc[2] = {'\\', c};
            gen_put(gen_init, {std::string_view(esc, 2)});
        } else if (u < 32 || u == 127) {
            const char oct[4] = {'\\', static_cast<char>('0' + (u >> 6)),
                                 static_cast<char>('0' + ((u >> 3) & 7)),
                                 static_cast<char>('0' + (u & 7))};
            gen_put(gen_init, {std::string_view(oct, 4)});
        } else {
            gen_put(gen_init, {std::string_view(&c, 1)});
        }
    }
    gen_put(gen_init, {"\""});
}

}  // namespace

namespace {

bool gen_take(void*, const front_opt& o, const char* value) {
    if (std::strcmp(o.name, "batch") == 0) {
        front_batch = true;
    } else if (std::strcmp(o.name, "line-directives") == 0) {
        gen_linedirs = true;
    } else {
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
        const char* reason = plat_errtext();
        front_head(front_kind::error, 0);
        front_say("Error opening input file: ");
        front_say(reason);
        front_endline();
        jmp_abort();
    }
    jmp_fatal("? Error opening input file");
}

void gen_codeline() {
    if (gen_linedirs && gen_firstline != gen_nextout && !gen_spliced) {
        gen_put(gen_init, {"#line ", gen_piece(gen_firstline), " "});
        gen_putquoted(front_name());
        gen_put(gen_init, {"\n"});
        gen_nextout = gen_firstline;
    }
    gen_put(gen_init, {gen_line, "\n"});
    ++gen_nextout;
    const std::size_t n = std::strlen(gen_line);
    gen_spliced = n > 0 && gen_line[n - 1] == '\\';
}
