// diagsift <file>
#include "diagsift.h"
#include "runtime.h"

int main(int argc, char** argv) {
    jmp_stdargs(argc, argv, {"diagsift", diag_banner, diag_usagetext});
    return diag_main(argc, argv);
}
