// pagegen: converts the page definition <basename>.p into the C sources
// <basename>.ph, .pa, .px and .pi for the library's page run time.

#include "pg.h"
#include "runtime.h"

int main(int argc, char** argv) {
    jmp_init();
    return pg_main(argc, argv);
}
