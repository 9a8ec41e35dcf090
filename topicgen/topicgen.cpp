// topicgen: compiles a help source (<infile>, or <basename>.hsc) into the
// indexed help file (<outfile>, or <basename>.hlp) of the help run time.

#include "tg.h"
#include "front.h"

int main(int argc, char** argv) {
    front_stdargs(argc, argv, {"topicgen", tg_banner, tg_usagetext, tg_optionhelp, "pctools-helpsrc"});
    jmp_init();
    return tg_main(argc, argv);
}
