#!/bin/sh
# The compiler wrapper (bcc and tcc of libexec/pctools) and the example
# suite, as a new user runs them: first the wrapper's mapping of suiterun's
# argument vector and of CC, CPPFLAGS, CFLAGS, LDFLAGS and LDLIBS, and its
# refusals, against a stand-in compiler that records what it is given
# (names a shell would expand or split included); then programs that need
# LDLIBS=-lm and CFLAGS=-fsanitize=address, and the whole example suite,
# through suiterun and the system's C compiler.
# Programs that leave processes behind show that those end with the test.
# Usage: example_suite.sh WRAPPER_DIR EXAMPLES_DIR SUITERUN
set -u
wrappers=$1 examples=$2 suiterun=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/example_suite.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The flags of the user's environment must not change what is expected.
unset CC CXX CPPFLAGS CFLAGS CXXFLAGS LDFLAGS LDLIBS

# 1. The mapping. The stand-in writes one line per call and makes the file
#    named after -o, so that the link step finds the object.
mkdir -p "$work/map/h" "$work/map/src" "$work/map/tests" "$work/map/bin"
cat > "$work/map/bin/fakecc" <<'CC'
#!/bin/sh
for a; do printf '[%s]' "$a"; done >> "$LOG"; echo >> "$LOG"
while [ $# -gt 0 ]; do [ "$1" = -o ] && : > "$2"; shift; done
CC
chmod +x "$work/map/bin/fakecc"
: > "$work/map/src/libgl1.a"
: > "$work/map/tests/gl0.a"
printf 'int main(void) { return 0; }\n' > "$work/map/tests/Str Tst.C"
for cc in "bcc -ml" "tcc -mh"; do
  set -- $cc
  (cd "$work/map/tests" && LOG=$work/map/log CC=$work/map/bin/fakecc \
    "$wrappers/$1" "$2" -K '-I\bc\include;..\h' '-L\bc\lib;..\src' 'Str Tst.C' gl2.lib GL1.LIB gl0.lib) ||
    fail "$1 refused suiterun's argument vector"
done
want="[-funsigned-char][-I../h][-c][-x][c][Str Tst.C][-o][Str Tst.obj]
[Str Tst.obj][../src/libgl1.a][./gl0.a][-o][Str Tst.exe]
[-funsigned-char][-I../h][-c][-x][c][Str Tst.C][-o][Str Tst.obj]
[Str Tst.obj][../src/libgl1.a][./gl0.a][-o][Str Tst.exe]"
[ "$(cat "$work/map/log")" = "$want" ] ||
  fail "compiler calls differ:
--- expected
$want
--- actual
$(cat "$work/map/log")"
[ -f "$work/map/tests/Str Tst.exe" ] || fail "no program file next to the source"

# A linked source (as suiterun_add_tests stages one in the build tree) is
# compiled where it really is: its relative directories and the libraries
# beside it are found from there; the object and the program stay here.
mkdir -p "$work/stage/one"
ln -s "$work/map/tests/Str Tst.C" "$work/stage/one/Str Tst.C"
: > "$work/map/log"
(cd "$work/stage/one" && LOG=$work/map/log CC=$work/map/bin/fakecc \
   "$wrappers/bcc" -ml -K '-I\bc\include;..\h' '-L\bc\lib;..\src' 'Str Tst.C' gl2.lib GL1.LIB gl0.lib) ||
  fail "bcc refused a linked source"
want="[-funsigned-char][-I$work/map/tests/../h][-c][-x][c][$work/map/tests/Str Tst.C][-o][Str Tst.obj]
[Str Tst.obj][$work/map/tests/../src/libgl1.a][$work/map/tests/gl0.a][-o][Str Tst.exe]"
[ "$(cat "$work/map/log")" = "$want" ] ||
  fail "compiler calls for a linked source differ:
--- expected
$want
--- actual
$(cat "$work/map/log")"
[ -f "$work/stage/one/Str Tst.exe" ] || fail "no program file next to the link"

# The environment: CC of several words, each variable split at blanks and
# never expanded (the '*' stays a word), in make's places; CXXFLAGS for C++.
: > "$work/map/log"
(cd "$work/map/tests" && LOG=$work/map/log CC="$work/map/bin/fakecc -m32" CPPFLAGS='-DX=1 -I/inc' \
   CFLAGS='-O2 -g' LDFLAGS='-L/lib2 *' LDLIBS='-lm -lz' "$wrappers/bcc" -ml -K 'Str Tst.C' gl0.lib) ||
  fail "bcc refused the environment"
want="[-m32][-funsigned-char][-DX=1][-I/inc][-O2][-g][-c][-x][c][Str Tst.C][-o][Str Tst.obj]
[-m32][-O2][-g][-L/lib2][*][Str Tst.obj][./gl0.a][-lm][-lz][-o][Str Tst.exe]"
[ "$(cat "$work/map/log")" = "$want" ] ||
  fail "compiler calls with the environment differ:
--- expected
$want
--- actual
$(cat "$work/map/log")"
printf 'int main() { return 0; }\n' > "$work/map/tests/t.cpp"
: > "$work/map/log"
(cd "$work/map/tests" && LOG=$work/map/log CXX=$work/map/bin/fakecc CFLAGS=-Wc CXXFLAGS=-Wcxx \
   "$wrappers/tcc" -mh t.cpp) || fail "tcc refused a C++ source"
want="[-Wcxx][-c][-x][c++][t.cpp][-o][t.obj]
[-Wcxx][t.obj][-o][t.exe]"
[ "$(cat "$work/map/log")" = "$want" ] || fail "C++ calls differ: $(cat "$work/map/log")"

# A name with more dots: the program file is named up to the first ".c".
printf 'int main(void) { return 0; }\n' > "$work/map/tests/t.case.c"
(cd "$work/map/tests" && LOG=/dev/null CC=$work/map/bin/fakecc "$wrappers/bcc" -ml t.case.c) ||
  fail "bcc refused t.case.c"
[ -f "$work/map/tests/t.exe" ] || fail "t.case.c did not make t.exe"

# Names and values that a shell would expand or split reach the compiler
# as they are; blanks of every kind separate the words of a variable, and
# an empty CC is the default compiler.
stem='it'"'"'s "$HOME" `x` *'
printf 'int main(void) { return 0; }\n' > "$work/map/tests/$stem.c"
: > "$work/map/log"
(cd "$work/map/tests" && LOG=$work/map/log CC="$work/map/bin/fakecc" CFLAGS="$(printf ' -a\t-b\n-c ')" \
   "$wrappers/bcc" -ml "$stem.c" '-I;$HOME;..\h') || fail "bcc refused a name with quotes"
want="[-a][-b][-c][-I../h][-c][-x][c][$stem.c][-o][$stem.obj]
[-a][-b][-c][$stem.obj][-o][$stem.exe]"
[ "$(cat "$work/map/log")" = "$want" ] || fail "quoted calls differ:
--- expected
$want
--- actual
$(cat "$work/map/log")"
printf 'int main(void) { return 0; }\n' > "$work/map/tests/t.cpp.c"
mkdir -p "$work/map/bin2"
printf '#!/bin/sh\necho "cc $*" >> "$LOG"\n: > t.obj; : > t.exe\n' > "$work/map/bin2/cc"
chmod +x "$work/map/bin2/cc"
: > "$work/map/log"
(cd "$work/map/tests" && LOG=$work/map/log CC= PATH="$work/map/bin2:$PATH" "$wrappers/bcc" -ms t.cpp.c) ||
  fail "bcc with an empty CC"
want="cc -c -x c t.cpp.c -o t.obj
cc t.obj -o t.exe"
[ "$(cat "$work/map/log")" = "$want" ] || fail "an empty CC: $(cat "$work/map/log")"

# Refusals (status 2, nothing run), a failing compile (status 1, no link)
# and a compiler that is not there (status 1). Each case: the command line
# and the environment (as shell words), the status and the message.
: > "$work/map/tests/notes.txt"
mkdir -p "$work/map/tests/sub.c"
failcc=$work/map/bin/failcc
printf '#!/bin/sh\necho "called $*" >> "$LOG"\nexit 3\n' > "$failcc"
chmod +x "$failcc"
while IFS='|' read -r args vars status message; do
  : > "$work/map/log"
  got=$(cd "$work/map/tests" && eval "set -- $args" &&
        eval "env LOG=\"\$work/map/log\" CC=\"\$work/map/bin/fakecc\" $vars \"\$wrappers/bcc\" \"\$@\"" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" = "$status" ] && [ "$got" = "$message" ] ||
    fail "bcc $args ($vars): status $rc, message '$got'; expected $status, '$message'"
  case $status in
    2) [ -s "$work/map/log" ] && fail "bcc $args ran a compiler: $(cat "$work/map/log")" ;;
    *) [ "$(wc -l < "$work/map/log")" -le 1 ] || fail "bcc $args linked after a failed compile" ;;
  esac
done <<'CASES'
-mx t.cpp.c||2|bcc: unknown memory model '-mx'
-m t.cpp.c||2|bcc: unknown memory model '-m'
-mlh t.cpp.c||2|bcc: unknown memory model '-mlh'
-Q t.cpp.c||2|bcc: unknown switch '-Q'
-ml t.cpp.c t.case.c||2|bcc: more than one source file
-ml -K gl0.lib||2|bcc: no source file
-ml gone.c||2|bcc: cannot find 'gone.c'
-ml sub.c||2|bcc: cannot find 'sub.c'
-ml notes.txt||2|bcc: 'notes.txt' is no C source
-ml t.cpp.c|CC=' '|2|bcc: no compiler in CC
-ml t.cpp|CXX='  '|2|bcc: no compiler in CXX
-ml t.cpp.c|CC="$failcc"|1|
-ml t.cpp.c|CC=/no/such/cc|1|bcc: cannot run '/no/such/cc': No such file or directory
CASES

# 2. Programs that need the environment, with the real compiler: one that
#    needs the maths library, one that must be built with AddressSanitizer
#    (it checks that it was, and the link needs the flag too), and one whose
#    heap overflow that sanitizer must catch.
mkdir -p "$work/env"
cat > "$work/env/needs_m.c" <<'C'
#include <math.h>
#include <stdio.h>
int main(void)
{
    volatile double x = 27.0;
    printf("needs_m: cube root %g\n", cbrt(x));
    return fabs(cbrt(x) - 3.0) < 1e-9 ? 0 : 1;
}
C
cat > "$work/env/asan.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
int main(void)
{
#if defined(__SANITIZE_ADDRESS__)
    char *p = malloc(4);
    free(p);
    printf("asan: built with AddressSanitizer\n");
    return 0;
#else
    printf("asan: built without AddressSanitizer\n");
    return 1;
#endif
}
C
cat > "$work/env/overflow.c" <<'C'
#include <stdlib.h>
int main(void)
{
    volatile char *p = malloc(4);
    p[4] = 1;
    return 0;
}
C
# run NAME [VAR=VALUE...]: suiterun on NAME.C with that environment.
run() {
  name=$1; shift
  (cd "$work/env" && env "$@" PATH="$wrappers:$PATH" ASAN_OPTIONS=detect_leaks=0 \
     "$suiterun" --keep-going bcc l - "$name.C" </dev/null 2>&1)
}
out=$(run needs_m) && fail "needs_m linked without LDLIBS=-lm: $out"
printf '%s\n' "$out" | grep -qxF '? Compiler generated error return' || fail "needs_m: $out"
out=$(run needs_m LDLIBS=-lm) || fail "needs_m with LDLIBS=-lm: $out"
printf '%s\n' "$out" | grep -qxF 'needs_m: cube root 3' || fail "needs_m did not run: $out"
out=$(run asan CFLAGS='-g -fsanitize=address') || fail "asan with CFLAGS=-fsanitize=address: $out"
printf '%s\n' "$out" | grep -qxF 'asan: built with AddressSanitizer' || fail "asan: $out"
out=$(run overflow CFLAGS=-fsanitize=address) && fail "the overflow went unseen: $out"
printf '%s\n' "$out" | grep -q 'heap-buffer-overflow' || fail "no sanitizer report: $out"
printf '%s\n' "$out" | grep -qxF '? Test process generated error status return' || fail "overflow: $out"
left=$(cd "$work/env" && ls | grep -i -e '[.]obj$' -e '[.]exe$')
[ -z "$left" ] || fail "left behind: $left"

# 3. What a test program leaves behind ends with it, before the next test:
#    a child running /bin/sleep of a program that returns 0 at once, and a
#    grandchild that escaped its process group with setsid and a second
#    fork. Both hold the pipe to tail, which therefore ends as soon as
#    suiterun does, well within the time limit, and no process of theirs is
#    left.
mkdir -p "$work/left"
cat > "$work/left/lingers.c" <<'C'
#include <stdio.h>
#include <unistd.h>
int main(void)
{
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sleep", "sleep", "60", (char *)0);
        _exit(127);
    }
    FILE *f = fopen("lingers.pid", "w");
    fprintf(f, "%d\n", (int)pid);
    fclose(f);
    return 0;
}
C
cat > "$work/left/escapes.c" <<'C'
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>
int main(void)
{
    int ready[2];
    pipe(ready);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        if (fork() == 0) {
            FILE *f = fopen("escapes.pid", "w");
            fprintf(f, "%d\n", (int)getpid());
            fclose(f);
            close(ready[1]);
            execl("/bin/sleep", "sleep", "60", (char *)0);
        }
        _exit(0);
    }
    close(ready[1]);
    char c;
    read(ready[0], &c, 1);  /* until the grandchild has written its id */
    waitpid(pid, NULL, 0);
    return 0;
}
C
start=$(date +%s)
last=$(cd "$work/left" && PATH="$wrappers:$PATH" "$suiterun" -k --timeout=10 bcc l - '*.C' </dev/null 2>&1 | tail -1)
took=$(($(date +%s) - start))
[ "$last" = "2 passed, 0 failed, 0 skipped" ] || fail "the programs that leave processes: $last"
[ "$took" -le 3 ] || fail "suiterun | tail took $took seconds"
for f in lingers.pid escapes.pid; do
  pid=$(cat "$work/left/$f") || fail "no $f"
  ps -o pid= -p "$pid" >/dev/null && fail "left running: $(ps -o pid,stat,args -p "$pid")"
done

# 4. The example suite with the real compiler: the failing program is
#    reported and answered from the pipe, the passing one runs, the marked
#    one is skipped, and the run ends with status 1 and nothing left over.
cp -R "$examples/suite" "$work/suite"
out=$(cd "$work/suite" && echo y | PATH="$wrappers:$PATH" "$suiterun" bcc l - '*.C' 2>&1)
rc=$?
printf '%s\n' "$out"
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
for line in "Testing FAILS.C" "fails: February 2024 has 28 days, expected 29" \
            "? Test process generated error status return" \
            "Testing PASSES.C" "passes: 3 checks passed" \
            "Testing SKIPPED.C" '% File contains "SKIPSUITERUN"...' \
            "??? One or more test programs generated errors"; do
  printf '%s\n' "$out" | grep -qxF -- "$line" || fail "no line: $line"
done
printf '%s\n' "$out" | grep -q "skipped: this never runs" && fail "the skipped program ran"
left=$(cd "$work/suite" && ls | grep -i -e '[.]obj$' -e '[.]exe$')
[ -z "$left" ] || fail "left behind: $left"
echo "example suite: as expected"
