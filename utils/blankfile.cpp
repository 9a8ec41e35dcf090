// blankfile: creates an empty file of the given name, or empties an existing
// one. Silent on success; one "? " line and status 1 on any error.
#include "plat.h"
#include "runtime.h"

namespace {

int blank_main(int argc, char** argv) {
    jmp_init();
    if (argc != 2) jmp_fatal("? Usage: BLANKFILE filename");
    const int handle = plat_open(argv[1], plat_open_mode::readwrite);
    if (handle < 0) jmp_fatal("? Error making file");
    // Nothing was written, but a close that fails still leaves the outcome
    // in doubt, and a doubtful outcome is not reported as success.
    if (plat_close(handle) != 0) jmp_fatal("? Error making file");
    jmp_term();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The usage without the "? " of a diagnostic: asked for, it is no error.
    const char* const usage[] = {"Usage: BLANKFILE filename"};
    front_stdargs(argc, argv, {"blankfile", nullptr, usage});
    return blank_main(argc, argv);
}
