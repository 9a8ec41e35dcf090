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

# The logs of the Linux build tools' own failure lines and of the --gnu
# cases (gcc 12, clang 14, CMake 3.25 with GNU make 4.3 and Ninja 1.11; the
# directory as it was then: /tmp/cap), written beside the others.
cd .. || exit 1
# A clean CMake project whose sources' names hold "Error" and "Warning",
# built with make and with Ninja.
mkdir -p good && cd good || exit 1
printf 'int handle_error(int code) { return code != 0; }\n' > ErrorHandler.c
printf '#include <stdio.h>\nvoid banner(void) { puts("ok"); }\n' > WarningBanner.c
printf 'int handle_error(int);\nvoid banner(void);\nint main(void) { banner(); return handle_error(0); }\n' > main.c
printf 'cmake_minimum_required(VERSION 3.20)\nproject(good C)\nadd_executable(good ErrorHandler.c WarningBanner.c main.c)\n' > CMakeLists.txt
cmake -S . -B mk -G "Unix Makefiles" > /dev/null && cmake --build mk > ../make-clean-gnu.log 2>&1
cmake -S . -B nj -G Ninja > /dev/null && cmake --build nj > ../ninja-clean-gnu.log 2>&1
cd .. || exit 1
# A Ninja build whose custom command fails.
mkdir -p gen && cd gen || exit 1
printf 'cmake_minimum_required(VERSION 3.20)\nproject(gen C)\nadd_custom_command(OUTPUT gen.c COMMAND sh -c "echo generator: bad input >&2; exit 1" VERBATIM)\nadd_executable(app gen.c)\n' > CMakeLists.txt
cmake -S . -B nj -G Ninja > /dev/null && cmake --build nj > ../ninja-custom-command.log 2>&1
cd .. || exit 1
# make with a prerequisite that nothing makes.
mkdir -p norule && cd norule || exit 1
printf 'all: foo\n\techo done\n' > Makefile
make > ../make-no-rule.log 2>&1
cd .. || exit 1
# gcc's internal compiler error, as a user provokes it: a signal to cc1
# while it compiles a large generated file.
mkdir -p ice && cd ice || exit 1
awk 'BEGIN { for (i = 0; i < 200000; i++) printf "int f%d(int x) { return x * %d + %d; }\n", i, i, i % 7 }' > big.c
gcc -O2 -c big.c -o big.o 2> ../gcc-internal-error.log &
gcc_pid=$!
sleep 2
cc1_pid=$(pgrep -P "$gcc_pid" cc1)
kill -SEGV "$cc1_pid"
wait "$gcc_pid"
cd .. || exit 1
# Coloured warnings with gcc's links to its manual (clang 14 has no such
# links: it refuses -fdiagnostics-urls).
gcc -Wall -Wextra -fdiagnostics-color=always -fdiagnostics-urls=always -c warn.c -o warn.o 2> gcc-warnings-colour-urls.log
clang -Wall -Wextra -fdiagnostics-color=always -c warn.c -o warn.o 2> clang-warnings-colour.log
