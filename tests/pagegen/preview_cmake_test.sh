#!/bin/sh
# preview_cmake_test.sh CMAKE PAGEGEN GENERATORS PROJECT EXAMPLES WORK
# pagegen_target(... PREVIEW) in a project of its own: the build writes the
# page's HTML preview beside the four sources, the same bytes as
# pagegen --preview=html gives for the definition, and the bundled page
# converts without a layout warning; a definition that fails
# leaves no preview (and no part of one) for a later build to take as done,
# and the build after the fix writes it again.
set -u
cmake=$1 pagegen=$2 generators=$3 project=$4 examples=$5 work=$6
fail() { echo "FAIL: $*"; status=1; }
status=0

rm -rf "$work" && mkdir -p "$work/src" || exit 1
cp "$examples/cust.p" "$work/src/cust.p" || exit 1
"$cmake" -S "$project" -B "$work/build" -DPAGEGEN_EXECUTABLE="$pagegen" -DGENERATORS_MODULE="$generators" \
  -DPAGE="$work/src/cust.p" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
"$cmake" --build "$work/build" >"$work/build1.log" 2>&1 || { fail "the build failed"; cat "$work/build1.log"; }
# The bundled page is drawn clean: its build shows no layout warning.
if grep "warning:" "$work/build1.log"; then fail "the build of the example page shows warnings"; fi
html=$(cat "$work/build/preview_path.txt")
[ "$html" = "$work/build/pagegen_CustPage/cust.html" ] || fail "PAGEGEN_CustPage_PREVIEW is '$html'"
for f in cust.ph cust.pa cust.px cust.pi cust.html; do
  [ -f "$work/build/pagegen_CustPage/$f" ] || fail "no $f beside the outputs"
done

# The same bytes as the tool gives by hand.
mkdir -p "$work/direct" && cp "$work/src/cust.p" "$work/direct/"
(cd "$work/direct" && "$pagegen" --batch --no-warnings --preview=html --source-name="$work/src/cust.p" cust \
  >direct.html </dev/null) || fail "pagegen --preview=html failed"
cmp -s "$html" "$work/direct/direct.html" || fail "the build's preview differs from pagegen's"
grep -q '<title>'"$work/src/cust.p"': page preview</title>' "$html" || fail "the preview does not name the source"

# A broken definition: the build fails, and no preview is left.
sed 's/^prefix=cust$/prefix cust/' "$work/src/cust.p" >"$work/src/cust.p.new" && mv "$work/src/cust.p.new" "$work/src/cust.p"
sleep 1
if "$cmake" --build "$work/build" >"$work/build2.log" 2>&1; then fail "the build of a broken page succeeded"; fi
grep -q "cust.p:6: error: Unrecognized command" "$work/build2.log" || { fail "no report of the error"; cat "$work/build2.log"; }
[ -e "$html" ] && fail "a failed build left the preview"
ls "$work/build/pagegen_CustPage" | grep -q part && fail "a failed build left a part of the preview"

# Mended, the next build writes it again.
cp "$examples/cust.p" "$work/src/cust.p"
"$cmake" --build "$work/build" >"$work/build3.log" 2>&1 || { fail "the build after the fix failed"; cat "$work/build3.log"; }
[ -f "$html" ] || fail "the build after the fix wrote no preview"

[ "$status" -eq 0 ] && echo "preview in a CMake build: all checks passed"
exit "$status"
