#!/bin/sh
# suiterun_ctest_test.sh BUILD WORK GENERATOR
# Installs the build into a fresh prefix and uses it as an outside project
# does: suiterun_add_tests over a passing, a failing and a hanging test
# program, run by CTest in parallel with a JUnit report, with nothing but
# the prefix (no tool on PATH). The verdicts, the report, the labels, the
# time the hanging test takes and the files left in the sources are checked.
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
cat > "$app/tests/passes.c" <<'C'
#include <stdio.h>
int main(void) { printf("passes: all checks hold\n"); return 0; }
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

b=$app/build
env PATH=/usr/bin:/bin cmake -S "$app" -B "$b" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" \
  -DEXPECTED_COMPILER_DIR="$prefix/libexec/pctools" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configure"; }
[ "$(cd "$b" && ctest -N -L quick | grep -c 'Test *#')" -eq 2 ] || fail "the label quick does not select two tests"
# CTest's own limit lies above suiterun's two for the test with TIMEOUT
# only; the others have none.
limits=$(cd "$b" && ctest --show-only=json-v1 | tr -d ' \n' | grep -o '"name":"TIMEOUT","value":[0-9.]*')
[ "$limits" = '"name":"TIMEOUT","value":14.0' ] || fail "CTest's time limits are '$limits'"

start=$(date +%s)
(cd "$b" && env PATH=/usr/bin:/bin ctest -j3 --timeout 30 --output-junit junit.xml --output-on-failure \
   </dev/null >"$work/ctest.log" 2>&1) && { cat "$work/ctest.log"; fail "ctest passed with failing tests"; }
took=$(($(date +%s) - start))
cat "$work/ctest.log"
[ "$took" -le 20 ] || fail "the run took $took seconds"

# verdict NAME WORD: CTest's line for the test ends with WORD.
verdict() {
  grep -E "Test +#[0-9]+: $1 \.+ *\**$2( |$)" "$work/ctest.log" >/dev/null || fail "$1 is not $2"
}
verdict tests/passes.c Passed
verdict tests/fails.c Failed
verdict tests/hangs.c Failed
grep -qxF '? Test process generated error status return' "$work/ctest.log" || fail "no report of the failing program"
grep -qxF '? Test process timed out after 2 seconds' "$work/ctest.log" || fail "no report of the hanging program"
grep -qF 'Do you wish to test more programs' "$work/ctest.log" && fail "a test asked a question"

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

# Nothing is left in the sources, and nothing of the hanging program runs.
left=$(cd "$app/tests" && ls | grep -v -e '^passes\.c$' -e '^fails\.c$' -e '^hangs\.c$')
[ -z "$left" ] || fail "left in the sources: $left"
sleep 0.2
for p in /proc/[0-9]*; do
  [ "$(cat "$p/comm" 2>/dev/null)" = hangs.exe ] || continue
  state=$(cut -d' ' -f3 "$p/stat" 2>/dev/null)
  [ "$state" = Z ] || fail "a hanging program still runs (${p#/proc/})"
done
echo "suiterun under ctest: as expected"
