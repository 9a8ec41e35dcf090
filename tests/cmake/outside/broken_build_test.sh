#!/bin/sh
# broken_build_test.sh CMAKE OUTSIDE_SRC GENERATORS RECGEN STUB_DIR EXAMPLE_DEFINITION WORK
# The outside project built with Make from a terminal whose keyboard never
# types a key, as a developer runs "make" in a shell:
# - a definition with an error ends the build at once (no key wait) with a
#   "FILE:LINE: error:" line that names the definition in the source tree;
# - a C error in the code section of a definition is reported by the
#   compiler at that definition's file and line.
set -u
cmake=$1 outside=$2 generators=$3 recgen=$4 stubs=$5 example=$6 work=$7
command -v script >/dev/null || { echo "no script(1): skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work/src" || exit 2
status=0

# build SRC_DEFINITION: configures a fresh tree for the definition and builds
# it from a terminal; the build's transcript goes to $work/log, its status
# to $code (124 when it had to be cut short).
build() {
  rm -rf "$work/b" "$work/keys"
  if ! "$cmake" -S "$outside" -B "$work/b" -G "Unix Makefiles" -DRECGEN_EXECUTABLE="$recgen" \
      -DGENERATORS_MODULE="$generators" -DEXAMPLE_DEFINITION="$1" -DSTUB_DIR="$stubs" \
      -DCMAKE_COLOR_MAKEFILE=OFF -DCMAKE_C_FLAGS=-fdiagnostics-color=never >"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAILED: configure"
    exit 1
  fi
  mkfifo "$work/keys"
  exec 3<>"$work/keys"
  timeout 60 script -qec "'$cmake' --build '$work/b'" /dev/null <"$work/keys" >"$work/log" 2>&1
  code=$?
  exec 3>&-
}

# failed WHAT PATTERN: the build failed by itself (it was not cut short)
# and its transcript has a line that matches PATTERN; shows it otherwise.
failed() {
  ok=yes
  if [ "$code" -eq 0 ] || [ "$code" -eq 124 ]; then
    echo "FAILED: $1: the build ended with status $code"
    ok=no
  fi
  if ! tr -d '\r' <"$work/log" | grep -q "$2"; then
    echo "FAILED: $1: no line matching $2"
    ok=no
  fi
  [ "$ok" = yes ] || { cat "$work/log"; status=1; }
}

# A definition error: the zip field gets an illegal type.
sed 's/^zip\( *\)typ=st10/zip\1typ=xx10/' "$example" >"$work/src/cust.d"
line=$(grep -n 'typ=xx10' "$work/src/cust.d" | cut -d: -f1)
[ -n "$line" ] || { echo "FAILED: the example has no zip field to break"; exit 1; }
build "$work/src/cust.d"
failed "a broken definition" "^$work/src/cust\.d:$line: error: "
if grep -q 'Push any key' "$work/log"; then
  echo "FAILED: the build waited for a key"
  status=1
fi

# A C error: the code section's last line names something undeclared.
{ cat "$example"; echo "int cust_broken = no_such_name;"; } >"$work/src/cust.d"
line=$(wc -l <"$work/src/cust.d")
build "$work/src/cust.d"
failed "a C error" "^$work/src/cust\.d:$line:[0-9]*: error: .*no_such_name"
rm -f "$work/keys"
exit $status
