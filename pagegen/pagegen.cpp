// pagegen: converts the page definition <basename>.p into the C sources
// <basename>.ph, .pa, .px and .pi for the library's page run time, or, with
// --preview, draws the page on standard output instead.

#include "gen.h"
#include "pg.h"
#include "pg_preview.h"
#include "runtime.h"
#include "win.h"

int main(int argc, char** argv) {
    const char* const usage[] = {pg_profile().usage,
                                 "   or: pagegen --preview[=text|ansi|html] [--record=FILE.d]... <basename>"};
    const char* options[gen_noptionhelp + pg_noptionhelp + 3];
    int n = 0;
    for (const char* line : gen_optionhelp) options[n++] = line;
    for (const char* line : pg_optionhelp) options[n++] = line;
    for (const char* line : front_warnhelp) options[n++] = line;
    front_stdargs(argc, argv, {"pagegen", pg_profile().banner, usage, options, "pctools-pagedef"});
    jmp_init(win_start);
    return pg_main(argc, argv);
}
