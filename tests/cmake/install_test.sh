#!/bin/sh
# install_test.sh BUILD SOURCE WORK GENERATOR
# Installs the build into a fresh prefix and checks it the way a user of the
# package meets it:
#  1. the installed files are exactly those of installed_files.txt, and the
#     package imports each tool at its installed place, defines the
#     generator functions and refuses a newer major version;
#  2. examples/downstream, copied to a clean tree, configures and builds
#     against that prefix alone (no tool on PATH, nothing from this build),
#     and the package it finds has the version that the tools report;
#  3. a build with nothing changed regenerates nothing; touching one
#     definition regenerates exactly its outputs; touching an installed tool
#     regenerates exactly what that tool made; and each time only the objects
#     that include what was regenerated are compiled again;
#  4. a second build directory gives byte-identical generated files;
#  5. a broken record definition fails the build with the tool's report and
#     leaves no output behind, and a second build fails again; a broken help
#     source fails the build with its report and leaves no help file; once
#     each is fixed the next build succeeds.
set -u
build=$1 src=$2 work=$3 generator=$4
here=$(dirname "$0")
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work" && mkdir -p "$work" || exit 1
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"

# 1. The file list; the targets file of the build type has a fixed name here.
(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' |
   sed 's|pctoolsTargets-[a-z]*\.cmake$|pctoolsTargets-<config>.cmake|' | LC_ALL=C sort) \
  > "$work/installed.txt"
diff -u "$here/installed_files.txt" "$work/installed.txt" || fail "installed files differ from installed_files.txt"
for tool in "$prefix"/bin/*; do
  [ -x "$tool" ] || fail "$tool is not executable"
done

"$prefix/bin/recgen" --version > "$work/version.txt" || fail "recgen --version"

# The package: every installed tool imported as pctools::<tool> at its
# installed place, the generator functions defined, and the version file
# refusing a newer major version than the project's.
probe=$work/probe
mkdir -p "$probe/src"
cat > "$probe/src/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(probe NONE)
find_package(pctools ${WANT} REQUIRED)
foreach(tool IN LISTS TOOLS)
  if(NOT TARGET pctools::${tool})
    message(FATAL_ERROR "no imported target pctools::${tool}")
  endif()
  get_target_property(location pctools::${tool} LOCATION)
  if(NOT location STREQUAL "${PREFIX}/bin/${tool}")
    message(FATAL_ERROR "pctools::${tool} is ${location}")
  endif()
endforeach()
foreach(fn pctools_generate recgen_target pagegen_target topicgen_target)
  if(NOT COMMAND ${fn})
    message(FATAL_ERROR "no function ${fn}")
  endif()
endforeach()
EOF
tools=$(cd "$prefix/bin" && ls | tr '\n' ';' | sed 's/;$//')
major=$(sed -n 's/^recgen (pctools) \([0-9]*\)\..*/\1/p' "$work/version.txt")
cmake -S "$probe/src" -B "$probe/ok" -DWANT="$major" -DTOOLS="$tools" -DPREFIX="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" >"$probe/ok.log" 2>&1 || { cat "$probe/ok.log"; fail "the package"; }
cmake -S "$probe/src" -B "$probe/newer" -DWANT="$((major + 1))" -DTOOLS= \
  -DCMAKE_PREFIX_PATH="$prefix" >"$probe/newer.log" 2>&1 && fail "the package passed for version $((major + 1))"

# 2. A clean copy of the examples; the generated sources compile against the
# stand-in for the run times' declarations that the tests use.
cp -R "$src/examples" "$work/src" || exit 1
app=$work/src/downstream
configure() {  # configure DIR
  env PATH=/usr/bin:/bin cmake -S "$app" -B "$1" -G "$generator" \
    -DCMAKE_PREFIX_PATH="$prefix" -DRUNTIME_DECLS="$src/examples/include" >"$1.configure.log" 2>&1 ||
    { cat "$1.configure.log"; fail "configure $1"; }
}
# Standard input is /dev/null as under CI: a failed conversion must not wait
# for a key from whoever runs the tests.
build_app() {  # build_app DIR: builds, the log in DIR.log, the status returned
  env PATH=/usr/bin:/bin cmake --build "$1" </dev/null >"$1.log" 2>&1
}
b1=$work/b1
configure "$b1"
build_app "$b1" || { cat "$b1.log"; fail "first build of the downstream example"; }
version=$(sed -n 's/^recgen (pctools) //p' "$work/version.txt")
grep -q "Using pctools $version from $prefix/lib/cmake/pctools" "$b1.configure.log" ||
  fail "the package found is not version $version of $prefix"
grep -q "$prefix/bin/recgen" "$b1.log" "$b1"/build.ninja "$b1"/CMakeFiles/*.dir/build.make 2>/dev/null ||
  fail "the build does not run the installed recgen"

generated() {  # generated DIR [NEWER]: the generated files, relative to DIR
  (cd "$1" && for d in recgen_* pagegen_* topicgen_*; do
     [ -d "$d" ] || continue
     if [ $# -gt 1 ]; then find "$d" -type f -newer "$2"; else find "$d" -type f; fi
   done) | LC_ALL=C sort
}
mark=$work/mark
# Everything written from now on is newer than the mark, everything before
# it older, whatever the file system's time resolution.
new_mark() { sleep 2; touch -d "@$(($(date +%s) - 1))" "$mark"; }
# The example's objects and library that depend on what a generated
# directory holds: custrec.c includes the record's files, custpage.c the
# record's and the page's; the help file goes into no object.
compiled_from() {
  case $1 in
    recgen_*) echo custpage.c.o custrec.c.o libapp.a ;;
    pagegen_*) echo custpage.c.o libapp.a ;;
  esac
}
# The objects and the library written since the mark.
compiled() {
  (cd "$b1" && find . \( -name '*.o' -o -name 'libapp.a' \) -newer "$mark") |
    sed 's|.*/||' | LC_ALL=C sort -u
}
# expect_regen WHAT DIRS...: after a rebuild exactly the files in the
# generated directories DIRS (none for an empty list) are new, and exactly
# the objects that depend on them were compiled again.
expect_regen() {
  what=$1; shift
  build_app "$b1" || { cat "$b1.log"; fail "rebuild after $what"; }
  generated "$b1" "$mark" > "$work/regen.txt"
  : > "$work/expect.txt"
  for d in "$@"; do generated "$b1" | grep "^$d/" >> "$work/expect.txt"; done
  diff -u "$work/expect.txt" "$work/regen.txt" || fail "after $what the regenerated files differ"
  compiled > "$work/compiled.txt"
  for d in "$@"; do compiled_from "$d"; done | tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u > "$work/expect-compiled.txt"
  diff -u "$work/expect-compiled.txt" "$work/compiled.txt" || fail "after $what other objects were compiled"
}

# 3. Nothing changed, one input changed, one tool changed.
new_mark
expect_regen "no change"
for dir in $(cd "$b1" && ls -d recgen_* pagegen_* topicgen_* 2>/dev/null); do
  tool=${dir%%_*}
  case $tool in recgen) ext=d ;; pagegen) ext=p ;; *) ext=hsc ;; esac
  # The definition is read in the source tree, under the outputs' basename.
  input=
  for f in $(cd "$b1/$dir" && ls); do [ -f "$work/src/${f%.*}.$ext" ] && input=${f%.*}.$ext; done
  [ -n "$input" ] || fail "no source in examples/ for $dir"
  new_mark
  touch "$work/src/$input"
  expect_regen "touching $input" "$dir"
  new_mark
  touch "$prefix/bin/$tool"
  # Every target of that tool, and nothing else.
  expect_regen "touching the installed $tool" $(cd "$b1" && ls -d "${tool}"_*)
done

# 4. Same inputs, same bytes, in another directory.
b2=$work/b2
configure "$b2"
build_app "$b2" || { cat "$b2.log"; fail "build in a second directory"; }
[ "$(generated "$b1")" = "$(generated "$b2")" ] || fail "the two builds generated different file sets"
for f in $(generated "$b1"); do
  cmp "$b1/$f" "$b2/$f" || fail "$f differs between two builds"
done

# 5. A broken record definition, then the fixed one.
def=$work/src/cust.d
cp "$def" "$work/cust.d.good"
sed 's/^recsiz=.*//; s/^prefix=cust$/prefix=cust\nrecsiz=12a/' "$work/cust.d.good" > "$def"
line=$(grep -n '^recsiz=12a$' "$def" | cut -d: -f1)
[ -n "$line" ] || fail "could not break the definition"
for attempt in 1 2; do
  build_app "$b1" && fail "a broken definition built (attempt $attempt)"
  # The generator functions run the converters with --batch: one report
  # line naming the definition in the source tree and its line.
  grep -qxF "$def:$line: error: Illegal number" "$b1.log" ||
    { cat "$b1.log"; fail "no '$def:$line: error: Illegal number' in the build log"; }
  grep -qx ' <recsiz=12a>' "$b1.log" || { cat "$b1.log"; fail "no line text in the build log"; }
  left=$(cd "$b1/recgen_Cust" && ls)
  [ -z "$left" ] || fail "a failed conversion left $left behind"
done
cp "$work/cust.d.good" "$def"
build_app "$b1" || { cat "$b1.log"; fail "the build after fixing the definition"; }
for ext in dh da dx di; do
  cmp "$b1/recgen_Cust/cust.$ext" "$b2/recgen_Cust/cust.$ext" || fail "cust.$ext after the fix"
done

# And a help source with a blank line after its first passage: the report
# names the source file and its line, and no help file is left.
hsc=$work/src/help.hsc
[ -d "$b1/topicgen_Help" ] || fail "no topicgen_Help directory in the downstream build"
cp "$hsc" "$work/help.hsc.good"
end=$(grep -n '^\$end$' "$hsc" | head -1 | cut -d: -f1)
sed "${end}a\\
" "$work/help.hsc.good" > "$hsc"
build_app "$b1" && fail "a broken help source built"
grep -qxF "$hsc:$((end + 1)): error: Passage name must start with '\$'" "$b1.log" ||
  { cat "$b1.log"; fail "no topicgen report of $hsc:$((end + 1)) in the build log"; }
[ ! -e "$b1/topicgen_Help/help.hlp" ] || fail "a failed help compile left help.hlp behind"
cp "$work/help.hsc.good" "$hsc"
build_app "$b1" || { cat "$b1.log"; fail "the build after fixing the help source"; }
cmp "$b1/topicgen_Help/help.hlp" "$b2/topicgen_Help/help.hlp" || fail "help.hlp after the fix"
echo "install test passed"
