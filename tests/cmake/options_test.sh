#!/bin/sh
# options_test.sh SOURCE WORK
# The option names of earlier releases, given to a top-level configure, set
# the PCTOOLS_ options (with a deprecation message) and leave no cache entry
# of their own; a second configure without them keeps the values. The old
# PCTOOLS_SHARED_CXX_RUNTIME=ON sets PCTOOLS_SHARED_RUNTIME, and a tool built
# so takes the C library shared.
set -u
src=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" || exit 1
cmake -S "$src" -B "$work" -DBUILD_TESTING=OFF -DSANITIZE=ON -DWARNINGS_AS_ERRORS=ON -DFUZZ=OFF \
  >"$work.log" 2>&1 || { cat "$work.log"; fail "configure with the old names"; }
for name in SANITIZE WARNINGS_AS_ERRORS FUZZ; do
  grep -q -- "-D$name is deprecated; use -DPCTOOLS_$name" "$work.log" || fail "no deprecation message for $name"
  grep -q "^$name:" "$work/CMakeCache.txt" && fail "the cache keeps $name"
done
check() {
  grep -qx 'PCTOOLS_SANITIZE:BOOL=ON' "$work/CMakeCache.txt" &&
    grep -qx 'PCTOOLS_WARNINGS_AS_ERRORS:BOOL=ON' "$work/CMakeCache.txt" &&
    grep -qx 'PCTOOLS_FUZZ:BOOL=OFF' "$work/CMakeCache.txt" || fail "$1: $(grep '^PCTOOLS_' "$work/CMakeCache.txt")"
}
check "after the old names"
cmake -S "$src" -B "$work" >"$work.log" 2>&1 || { cat "$work.log"; fail "second configure"; }
check "after a second configure"

shared=$work-shared
rm -rf "$shared" || exit 1
cmake -S "$src" -B "$shared" -DBUILD_TESTING=OFF -DPCTOOLS_EXAMPLES=OFF -DPCTOOLS_SHARED_CXX_RUNTIME=ON \
  >"$shared.log" 2>&1 || { cat "$shared.log"; fail "configure with PCTOOLS_SHARED_CXX_RUNTIME"; }
grep -q -- "-DPCTOOLS_SHARED_CXX_RUNTIME is deprecated; use -DPCTOOLS_SHARED_RUNTIME" "$shared.log" ||
  fail "no deprecation message for PCTOOLS_SHARED_CXX_RUNTIME"
grep -q "^PCTOOLS_SHARED_CXX_RUNTIME:" "$shared/CMakeCache.txt" && fail "the cache keeps PCTOOLS_SHARED_CXX_RUNTIME"
grep -qx 'PCTOOLS_SHARED_RUNTIME:BOOL=ON' "$shared/CMakeCache.txt" || fail "PCTOOLS_SHARED_RUNTIME is not ON"
cmake --build "$shared" --target blankfile >"$shared.log" 2>&1 || { cat "$shared.log"; fail "build blankfile"; }
if command -v readelf >/dev/null; then
  readelf -d "$shared/bin/blankfile" | grep -q 'NEEDED.*libc\.so' || fail "blankfile does not take the C library shared"
fi
echo "the old option names set the PCTOOLS_ options"
