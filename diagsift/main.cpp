// diagsift [--batch] [--accept TEXT]... <file>
#include "diagsift.h"
#include "runtime.h"

int main(int argc, char** argv) {
    front_stdargs(argc, argv, {"diagsift", diag_banner, diag_usagetext, diag_optiontext});
    return diag_main(argc, argv);
}
