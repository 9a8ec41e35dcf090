#!/bin/sh
# The compiler wrapper examples/bcc and the example suite, as a new user runs
# them: first the wrapper's mapping of suiterun's argument vector, against a
# stand-in compiler that records what it is given; then the whole example
# suite through suiterun and the system's C compiler.
# Usage: example_suite.sh EXAMPLES_DIR SUITERUN
set -u
examples=$1 suiterun=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/example_suite.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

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
    "$examples/$1" "$2" -K '-I\bc\include;..\h' '-L\bc\lib;..\src' 'Str Tst.C' gl2.lib GL1.LIB gl0.lib) ||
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
# A name with more dots: the program file is named up to the first ".c".
printf 'int main(void) { return 0; }\n' > "$work/map/tests/t.case.c"
(cd "$work/map/tests" && LOG=/dev/null CC=$work/map/bin/fakecc "$examples/bcc" -ml t.case.c) ||
  fail "bcc refused t.case.c"
[ -f "$work/map/tests/t.exe" ] || fail "t.case.c did not make t.exe"
for bad in -mx -Q; do
  (cd "$work/map/tests" && LOG=/dev/null CC=$work/map/bin/fakecc "$examples/bcc" "$bad" 'Str Tst.C' 2>/dev/null) &&
    fail "the wrapper took $bad"
done

# 2. The example suite with the real compiler: the failing program is
#    reported and answered from the pipe, the passing one runs, the marked
#    one is skipped, and the run ends with status 1 and nothing left over.
cp -R "$examples/suite" "$work/suite"
out=$(cd "$work/suite" && echo y | PATH="$examples:$PATH" "$suiterun" bcc l - '*.C' 2>&1)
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
