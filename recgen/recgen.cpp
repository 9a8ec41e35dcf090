// recgen: converts the record definition <basename>.d into the C sources
// <basename>.dh, .da, .dx and .di for the library's data run time.

#include "gen.h"
#include "rg.h"
#include "runtime.h"
#include "win.h"

int main(int argc, char** argv) {
    const char* const usage[] = {rg_profile.usage};
    const char* options[gen_noptionhelp + 3];
    int n = 0;
    for (const char* line : gen_optionhelp) options[n++] = line;
    for (const char* line : front_warnhelp) options[n++] = line;
    front_stdargs(argc, argv, {"recgen", rg_profile.banner, usage, options, "pctools-recdef"});
    jmp_init(win_start);
    return rg_main(argc, argv);
}
