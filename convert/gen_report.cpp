// Converter frame: the Linux options, the names a run takes and shows, the
// report of --batch, and the code-section lines with their #line directives.

#include <charconv>
#include <cstring>
#include <span>
#include <strings.h>

#include "gen.h"
#include "plat.h"
#include "runtime.h"

bool gen_batch = false;
bool gen_linedirs = false;
std::string gen_srcname;

const char* const gen_optionhelp[3] = {
    "  --batch              no banner, no key wait, reports as FILE:LINE: error: MESSAGE",
    "  --line-directives    #line directives in the code section, for the C compiler",
    "  --source-name=FILE   the definition's name to show in reports and directives",
};

namespace {

constexpr jmp_opt gen_opts[] = {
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
    gen_batch = false;
    gen_linedirs = false;
    gen_srcname.clear();
    gen_nextout = 0;
    gen_spliced = false;
}
const jmp_resetter gen_options_resetter{gen_options_reset};

// The name of the definition as reports and directives show it: the
// --source-name, else the input name as built from the command line.
const std::string& gen_shownname() { return gen_srcname.empty() ? gen_inname : gen_srcname; }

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

std::vector<char*> gen_options(const gen_profile& profile, int argc, char** argv) {
    gen_options_reset();
    const jmp_optresult r = jmp_options(argc, argv, std::span<const jmp_opt>(gen_opts),
                                        [](const jmp_opt& o, const char* value) {
                                            if (std::strcmp(o.name, "batch") == 0) {
                                                gen_batch = true;
                                            } else if (std::strcmp(o.name, "line-directives") == 0) {
                                                gen_linedirs = true;
                                            } else {
                                                if (value[0] == '\0') return false;
                                                gen_srcname = value;
                                            }
                                            return true;
                                        });
    if (r.first < 0) {
        gen_start(profile);
        vid_putline(("? " + r.error).c_str());
        jmp_abort();
    }
    return jmp_positional(argc, argv, r.first);
}

std::string gen_basename(const char* arg, const char* ext) {
    const std::size_t n = std::strlen(arg);
    const std::size_t e = std::strlen(ext);
    if (n <= e || strncasecmp(arg + n - e, ext, e) != 0) return arg;
    if (plat_exists((std::string(arg) + ext).c_str())) return arg;
    return std::string(arg, n - e);
}

namespace {

// The pieces of a --batch report go straight to the console's output, never
// through the screen: a report line is not wrapped at the screen's width, so
// an editor reads it whole. Names and messages go as they are, the bytes of
// a definition line as the console shows them. Nothing is allocated.
void gen_say(const char* text) { plat_render_text(text, std::strlen(text)); }

void gen_saynum(std::int32_t n) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    plat_render_text(digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

void gen_batchreport(const char* message) {
    const char* text = message[0] == '?' && message[1] == ' ' ? message + 2 : message;
    gen_say(gen_shownname().c_str());
    if (gen_lastline != 0) {
        gen_say(":");
        gen_saynum(gen_lastline);
    }
    gen_say(": error: ");
    gen_say(text);
    plat_render_newline();
    if (gen_lastline != 0) {
        gen_say(" <");
        plat_render_glyphs(reinterpret_cast<const std::uint8_t*>(gen_line), std::strlen(gen_line));
        gen_say(">");
        plat_render_newline();
    }
}

void gen_openfail() {
    if (gen_batch) {
        // Taken first: the console's own calls may change the reason.
        const char* reason = plat_errtext();
        gen_say(gen_shownname().c_str());
        gen_say(": error: Error opening input file: ");
        gen_say(reason);
        plat_render_newline();
        jmp_abort();
    }
    jmp_fatal("? Error opening input file");
}

void gen_codeline() {
    if (gen_linedirs && gen_firstline != gen_nextout && !gen_spliced) {
        gen_put(gen_init, {"#line ", gen_piece(gen_firstline), " "});
        gen_putquoted(gen_shownname());
        gen_put(gen_init, {"\n"});
        gen_nextout = gen_firstline;
    }
    gen_put(gen_init, {gen_line, "\n"});
    ++gen_nextout;
    const std::size_t n = std::strlen(gen_line);
    gen_spliced = n > 0 && gen_line[n - 1] == '\\';
}
