#!/bin/sh
# subproject_test.sh SOURCE WORK GENERATOR
# This tree taken into an application with FetchContent (subproject/):
#  1. the application's build type stays its own (Debug, or none at all);
#  2. the cache gains no option without the PCTOOLS_ prefix;
#  3. its test run holds its own test only;
#  4. its default target builds the tools it uses and runs the generator
#     functions with them, and converts none of this tree's examples;
#  5. its install holds its own file only, and the tools as well when it
#     asks for them (PCTOOLS_INSTALL).
set -u
src=$1 work=$2 generator=$3
app=$src/tests/cmake/subproject
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || exit 1

configure() {  # configure DIR ARGS...
  d=$1; shift
  cmake -S "$app" -B "$d" -G "$generator" -DPCTOOLS_SOURCE="$src" "$@" >"$d.log" 2>&1 ||
    { cat "$d.log"; fail "configure $d"; }
}
cache_entries() {  # the user-visible cache entries of a build: NAME:TYPE
  sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\):\(BOOL\|STRING\|PATH\|FILEPATH\)=.*/\1/p' "$1/CMakeCache.txt" | LC_ALL=C sort
}

# 1. The build type.
configure "$work/debug" -DCMAKE_BUILD_TYPE=Debug
grep -qx 'CMAKE_BUILD_TYPE:STRING=Debug' "$work/debug/CMakeCache.txt" || fail "the build type is not Debug"
configure "$work/none"
grep -qx 'CMAKE_BUILD_TYPE:STRING=' "$work/none/CMakeCache.txt" ||
  fail "a build type was set: $(grep '^CMAKE_BUILD_TYPE' "$work/none/CMakeCache.txt")"

# 2. The options: what the cache holds beyond the application's alone.
configure "$work/alone" -DCMAKE_BUILD_TYPE=Debug -DWITH_PCTOOLS=OFF
cache_entries "$work/alone" >"$work/alone.entries"
cache_entries "$work/debug" >"$work/debug.entries"
comm -13 "$work/alone.entries" "$work/debug.entries" | grep -v -e '^PCTOOLS_' -e '^FETCHCONTENT_' -e '^CMAKE_' >"$work/unprefixed"
[ ! -s "$work/unprefixed" ] || { cat "$work/unprefixed"; fail "cache options without the PCTOOLS_ prefix"; }
grep -q '^PCTOOLS_SANITIZE$' "$work/debug.entries" || fail "no PCTOOLS_SANITIZE option"

# 3. The tests.
(cd "$work/debug" && ctest -N) >"$work/tests.txt" || fail "ctest -N"
grep -q 'Total Tests: 1$' "$work/tests.txt" || { cat "$work/tests.txt"; fail "the application runs other tests than its own"; }
grep -q 'application_own_test' "$work/tests.txt" || fail "the application's test is missing"

# 4. The default target.
cmake --build "$work/debug" </dev/null >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "build"; }
tools=$work/debug/_deps/pctools-build/bin
for f in recgen_Cust/cust.dh recgen_Cust/cust.di topicgen_Help/help.hlp; do
  [ -f "$work/debug/$f" ] || fail "$f was not generated"
done
[ -x "$tools/recgen" ] && [ -x "$tools/topicgen" ] || fail "the tools are not in $tools"
grep -rqF "$tools/recgen" "$work/debug/build.ninja" "$work/debug/CMakeFiles" 2>/dev/null ||
  fail "the generator functions do not run the tools of the tree"
left=$(find "$work/debug/_deps/pctools-build" -name 'cust.d[ahix]' -o -name 'cust.p[ahix]' -o -name '*.hlp')
[ -z "$left" ] || fail "the examples of pctools were converted: $left"
(cd "$work/debug/_deps/pctools-build" && ls bin) | grep -q _test && fail "test programs were built"

# 5. The install.
cmake --install "$work/debug" --prefix "$work/prefix" >/dev/null || fail "install"
(cd "$work/prefix" && find . -type f) >"$work/installed.txt"
[ "$(cat "$work/installed.txt")" = "./share/application/CMakeLists.txt" ] ||
  { cat "$work/installed.txt"; fail "the install holds more than the application's file"; }
cmake -S "$app" -B "$work/debug" -DPCTOOLS_INSTALL=ON >"$work/install-on.log" 2>&1 ||
  { cat "$work/install-on.log"; fail "configure with PCTOOLS_INSTALL"; }
grep -q 'CPACK_PACKAGE_NAME' "$work/debug/CPackConfig.cmake" 2>/dev/null && fail "pctools wrote the application's package settings"
cmake --build "$work/debug" </dev/null >"$work/build2.log" 2>&1 || { cat "$work/build2.log"; fail "build with PCTOOLS_INSTALL"; }
cmake --install "$work/debug" --prefix "$work/prefix2" >/dev/null || fail "install with PCTOOLS_INSTALL"
for f in bin/recgen share/man/man1/recgen.1.gz lib/cmake/pctools/pctoolsConfig.cmake share/application/CMakeLists.txt; do
  [ -f "$work/prefix2/$f" ] || fail "PCTOOLS_INSTALL=ON does not install $f"
done
echo "subproject: build type, options, tests, targets and install are the application's"
