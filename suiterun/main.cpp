// suiterun <bcc|tcc> <l|h> <+|-|*> <file|wildcard|@filelist>
#include "runtime.h"
#include "suite.h"

// Gives front_stdargs the help texts, then exits with suite_main's result, 1 after any failed
// test.
int main(int argc, char** argv) {
    front_stdargs(argc, argv, {"suiterun", suite_banner, suite_usagetext, suite_optiontext});
    return suite_main(argc, argv);
}
