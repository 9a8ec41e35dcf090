#!/bin/sh
# How the gcc-* and clang-* logs of tests/golden/diagsift were captured (gcc
# 12 with GNU ld 2.40, clang 14 with lld): run in an empty directory, it
# writes <compiler>-<case>.log for each case. Not run by the tests; the
# logs are kept as data, and a newer compiler may word its messages
# differently.
set -u
cat > err.c <<'C'
int main(void) {
    int x = 1
    return x;
}
C
cat > warn.c <<'C'
#include <stdio.h>
static int scale(int value, int unused) {
    int spare;
    return value * 2;
}
int main(void) {
    printf("%d\n", scale(2, 3));
    return 0;
}
C
printf 'int missing(void);\nint main(void) { return missing(); }\n' > main.c
printf '#include "nosuch.h"\nint main(void) { return 0; }\n' > inc.c
printf 'int shared = 1;\nint a(void) { return shared; }\n' > a.c
printf 'int shared = 2;\nint b(void) { return shared; }\nint main(void) { return 0; }\n' > b.c
printf 'int main(void) { return 0; }\n' > ok.c
for cc in gcc clang; do
  ld=""; [ "$cc" = clang ] && ld="-fuse-ld=lld"
  $cc -Wall -Wextra -c err.c -o err.o 2> "$cc-compile-error.log"
  $cc -Wall -Wextra -fdiagnostics-color=always -c err.c -o err.o 2> "$cc-compile-error-colour.log"
  $cc -Wall -Wextra -c warn.c -o warn.o 2> "$cc-warnings.log"
  $cc -Wall -Wextra -fdiagnostics-color=always -c warn.c -o warn.o 2> "$cc-warnings-colour.log"
  $cc -c main.c -o main.o && $cc $ld main.o -o app 2> "$cc-link-error.log"
  $cc -c nosuch.c -o nosuch.o 2> "$cc-missing-file.log"
  $cc -c inc.c -o inc.o 2> "$cc-missing-header.log"
  $cc $ld ok.c -lnosuch -o app 2> "$cc-missing-library.log"
  $cc -c a.c -o a.o && $cc -c b.c -o b.o && $cc $ld a.o b.o -o app 2> "$cc-multiple-definitions.log"
done
# The clean logs: a make build of two files (the directory as it was then:
# /tmp/cap/mk).
mkdir -p mk && cd mk || exit 1
printf 'int add(int a, int b) { return a + b; }\n' > add.c
printf 'int add(int, int);\nint main(void) { return add(1, -1); }\n' > app.c
printf 'CC = gcc\nCFLAGS = -Wall -Wextra -O2\napp: app.o add.o\n\t$(CC) $(CFLAGS) -o $@ app.o add.o\n%%.o: %%.c\n\t$(CC) $(CFLAGS) -c $< -o $@\n' > Makefile
make -C "$(pwd)" > ../gcc-clean.log 2>&1
rm -f ./*.o app
make -C "$(pwd)" CC=clang > ../clang-clean.log 2>&1
