// recgen: converts the record definition <basename>.d into the C sources
// <basename>.dh, .da, .dx and .di for the library's data run time.

#include "gen.h"
#include "rg.h"
#include "runtime.h"
#include "win.h"

int main(int argc, char** argv) {
    const char* const usage[] = {rg_profile.usage};
    front_stdargs(argc, argv, {"recgen", rg_profile.banner, usage, gen_optionhelp, "pctools-recdef"});
    jmp_init(win_start);
    return rg_main(argc, argv);
}
