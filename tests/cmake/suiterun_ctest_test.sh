#!/bin/sh
# suiterun_ctest_test.sh BUILD WORK GENERATOR
# Installs the build into a fresh prefix and uses it as an outside project
# does: suiterun_add_tests over a passing, a failing and a hanging test
# program, run by CTest in parallel with a JUnit report, with nothing but
# the prefix (no tool on PATH). The passing program includes a header of
# ..\h and one beside it and links a library of ..\src, as the runner's
# command line names them. Two build trees test at once, with the source
# tree read-only (a read-only bind mount for root, whom file modes do not
# stop). The verdicts, the report, the labels, the time the runs take, the
# untouched source tree and the processes left are checked.
set -u
build=$1 work=$2 generator=$3
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work" || exit 1
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

app=$work/app
mkdir -p "$app/tests"
cat > "$app/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(suite_under_ctest NONE)
enable_testing()
find_package(pctools 1 REQUIRED)
if(NOT PCTOOLS_COMPILER_DIR STREQUAL "${EXPECTED_COMPILER_DIR}")
  message(FATAL_ERROR "PCTOOLS_COMPILER_DIR is '${PCTOOLS_COMPILER_DIR}'")
endif()
suiterun_add_tests(SOURCES tests/passes.c tests/fails.c LABELS quick)
suiterun_add_tests(SOURCES tests/hangs.c COMPILER tcc MODEL h TIMEOUT 2 LABELS slow)
if(NOT SUITERUN_TESTS STREQUAL "tests/hangs.c")
  message(FATAL_ERROR "SUITERUN_TESTS is '${SUITERUN_TESTS}'")
endif()
CMAKE
mkdir -p "$app/h" "$app/src"
printf '#define GREETING "passes: all checks hold"\n' > "$app/h/defs.h"
printf 'int gl1_answer(void);\n' > "$app/tests/local.h"
printf 'int gl1_answer(void) { return 42; }\n' > "$app/src/gl1.c"
(cd "$app/src" && cc -c gl1.c -o gl1.o && ar rcs libgl1.a gl1.o && rm gl1.o) || fail "the library of ../src"
cat > "$app/tests/passes.c" <<'C'
#include <stdio.h>
#include "defs.h"
#include "local.h"
int main(void) { printf("%s\n", GREETING); return gl1_answer() == 42 ? 0 : 1; }
C
cat > "$app/tests/fails.c" <<'C'
#include <stdio.h>
int main(void) { printf("fails: a check does not hold\n"); return 3; }
C
cat > "$app/tests/hangs.c" <<'C'
#include <stdio.h>
#include <unistd.h>
int main(void)
{
    printf("hangs: waiting for ever\n");
    fflush(stdout);
    if (fork() == 0) for (;;) pause();  /* a child of its own, in its group */
    for (;;) pause();
}
C

b1=$work/build1 b2=$work/build2
for b in "$b1" "$b2"; do
  env PATH=/usr/bin:/bin cmake -S "$app" -B "$b" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
    -DEXPECTED_COMPILER_DIR="$prefix/libexec/pctools" >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; fail "configure $b"; }
done
b=$b1
[ "$(cd "$b" && ctest -N -L quick | grep -c 'Test *#')" -eq 2 ] || fail "the label quick does not select two tests"
# CTest's own limit lies above suiterun's two for the test with TIMEOUT
# only; the others have none.
limits=$(cd "$b" && ctest --show-only=json-v1 | tr -d ' \n' | grep -o '"name":"TIMEOUT","value":[0-9.]*')
[ "$limits" = '"name":"TIMEOUT","value":14.0' ] || fail "CTest's time limits are '$limits'"
# Each test runs in a directory of its own in the build tree, the source
# linked there.
for t in passes fails hangs; do
  set -- "$b"/suiterun/$t.c-*/$t.c
  [ $# -eq 1 ] && [ -L "$1" ] || fail "no link of $t.c in a directory of its own: $*"
done

# Both build trees at once, the source tree read-only.
listing() { (cd "$app" && find . | LC_ALL=C sort) }
listing > "$work/sources.before"
cat > "$work/both.sh" <<'SH'
# both.sh APP B1 B2 WORK: whether the source tree is read-only, then CTest
# in both build trees at once.
app=$1 b1=$2 b2=$3 work=$4
if touch "$app/tests/probe" 2>/dev/null; then rm -f "$app/tests/probe"; echo writable > "$work/ro"; else echo read-only > "$work/ro"; fi
for b in "$b1" "$b2"; do
  (cd "$b" && env PATH=/usr/bin:/bin ctest -j3 --timeout 30 --output-junit junit.xml --output-on-failure \
     </dev/null >"$b.log" 2>&1; echo $? > "$b.status") &
done
wait
SH
start=$(date +%s)
if [ "$(id -u)" -eq 0 ]; then
  # shellcheck disable=SC2016
  unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && exec sh "$2" "$1" "$3" "$4" "$5"' \
    sh "$app" "$work/both.sh" "$b1" "$b2" "$work" 2>"$work/unshare.log" ||
    { cat "$work/unshare.log"; echo "no read-only bind mount here: the source tree stays writable"; sh "$work/both.sh" "$app" "$b1" "$b2" "$work"; }
else
  chmod -R a-w "$app"
  sh "$work/both.sh" "$app" "$b1" "$b2" "$work"
  chmod -R u+w "$app"
fi
took=$(($(date +%s) - start))
echo "source tree: $(cat "$work/ro")"
[ "$(id -u)" -eq 0 ] && ! [ -s "$work/unshare.log" ] && [ "$(cat "$work/ro")" != read-only ] &&
  fail "the bind mount did not make the source tree read-only"
for b in "$b1" "$b2"; do
  cat "$b.log"
  [ "$(cat "$b.status")" -ne 0 ] || fail "ctest in $b passed with failing tests"
done
[ "$took" -le 20 ] || fail "the runs took $took seconds"

# verdict LOG NAME WORD: CTest's line for the test ends with WORD.
verdict() {
  grep -E "Test +#[0-9]+: $2 \.+ *\**$3( |$)" "$1" >/dev/null || fail "$2 is not $3 in $1"
}
for log in "$b1.log" "$b2.log"; do
  verdict "$log" tests/passes.c Passed
  verdict "$log" tests/fails.c Failed
  verdict "$log" tests/hangs.c Failed
  grep -qxF '? Test process generated error status return' "$log" || fail "no report of the failing program"
  grep -qxF '? Test process timed out after 2 seconds' "$log" || fail "no report of the hanging program"
  grep -qF 'Do you wish to test more programs' "$log" && fail "a test asked a question"
done

# The JUnit report: three test cases, two of them failed, named as the tests.
[ -f "$b/junit.xml" ] || fail "no JUnit report"
junit=$work/junit.flat
tr '\n\t' '  ' < "$b/junit.xml" > "$junit"
grep -q '<testsuite[^>]* tests="3"' "$junit" || fail "the report does not hold three tests"
grep -q '<testsuite[^>]* failures="2"' "$junit" || fail "the report does not hold two failures"
for t in passes:run fails:fail hangs:fail; do
  grep -q "<testcase name=\"tests/${t%%:*}.c\"[^>]* status=\"${t#*:}\"" "$junit" ||
    fail "the report has no test case tests/${t%%:*}.c with status ${t#*:}"
done

# The source tree is as it was, and nothing of the hanging program runs.
listing > "$work/sources.after"
diff "$work/sources.before" "$work/sources.after" || fail "the source tree changed"
sleep 0.2
for p in /proc/[0-9]*; do
  [ "$(cat "$p/comm" 2>/dev/null)" = hangs.exe ] || continue
  state=$(cut -d' ' -f3 "$p/stat" 2>/dev/null)
  [ "$state" = Z ] || fail "a hanging program still runs (${p#/proc/})"
done
echo "suiterun under ctest: as expected"
