#!/bin/sh
# fresh_test.sh SOURCE WORK
# The README's two set-up commands on a machine that lacks what they need,
# with the test packages hidden from CMake:
#  1. scripts/examples without a compiler says so and builds nothing;
#  2. scripts/examples with CMake and the compilers only (GoogleTest and
#     Google Benchmark hidden) builds the tools without the tests and runs
#     every example;
#  3. scripts/check, told not to install, names the one command that installs
#     the hidden packages and refuses to go on without GoogleTest, but goes on
#     without Google Benchmark.
set -u
src=$1 work=$2
fail() { echo "FAIL: $*"; exit 1; }
hide="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON"
rm -rf "$work" && mkdir -p "$work/nocc-bin" || exit 1

# 1. A PATH with everything but the compilers.
for f in /usr/bin/* /bin/*; do
  name=${f##*/}
  case $name in
    cc|c++|*gcc*|*g++*|clang*|*-cc|*-c++|cc-*|c++-*|tcc|icx|icpx) continue ;;
  esac
  [ -e "$work/nocc-bin/$name" ] || ln -s "$f" "$work/nocc-bin/$name"
done
env -u CC -u CXX PATH="$work/nocc-bin" sh "$src/scripts/examples" "$work/nocc" >"$work/nocc.log" 2>&1
rc=$?
[ "$rc" -eq 2 ] || { cat "$work/nocc.log"; fail "scripts/examples without a compiler: status $rc"; }
grep -q "no C and C++ compiler found" "$work/nocc.log" || { cat "$work/nocc.log"; fail "no word about the compiler"; }
[ ! -e "$work/nocc/CMakeCache.txt" ] || fail "scripts/examples configured without a compiler"

# 2. The first command, tests hidden.
# shellcheck disable=SC2086
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-4} \
  sh "$src/scripts/examples" "$work/build" $hide >"$work/examples.log" 2>&1 ||
  { tail -40 "$work/examples.log"; fail "scripts/examples with the test packages hidden"; }
grep -q "^examples: all tools ran as expected" "$work/examples.log" || fail "scripts/examples did not run every example"
grep -q '^BUILD_TESTING:BOOL=OFF$' "$work/build/CMakeCache.txt" || fail "the examples build has the tests on"
[ -z "$(ls "$work/build/bin" | grep _test)" ] || fail "test programs were built"

# 3. The second command's first step.
# shellcheck disable=SC2086
sh "$src/scripts/check" --no-install --deps-only $hide >"$work/check.log" 2>&1 &&
  { cat "$work/check.log"; fail "scripts/check went on without GoogleTest"; }
grep -q "GoogleTest and Google Benchmark; install with:" "$work/check.log" || { cat "$work/check.log"; fail "scripts/check named no packages"; }
if command -v apt-get >/dev/null; then
  grep -q "apt-get install -y libgtest-dev libbenchmark-dev" "$work/check.log" || { cat "$work/check.log"; fail "no apt-get command"; }
fi
sh "$src/scripts/check" --no-install --deps-only -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$work/check2.log" 2>&1 ||
  { cat "$work/check2.log"; fail "scripts/check stopped for want of Google Benchmark"; }
grep -q "the suite runs without the benchmark program" "$work/check2.log" || { cat "$work/check2.log"; fail "no word about the benchmark"; }
echo "fresh machine: both set-up commands behave"
