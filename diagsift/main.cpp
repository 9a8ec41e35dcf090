// diagsift <file>
#include "diagsift.h"

int main(int argc, char** argv) {
    return diag_main(argc, argv);
}
