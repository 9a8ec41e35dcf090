#!/bin/sh
# prefix_map_test.sh CMAKE OUTSIDE_SRC GENERATORS RECGEN PAGEGEN STUB_DIR EXAMPLES WORK
# The outside project in two checkouts, each configured with
# PCTOOLS_LINE_PREFIX_MAP mapping its own source directory to the same name,
# as a reproducible build does: the generated files, #line directives and
# all, must be byte for byte the same in both (the generator functions name
# the outputs by their path in the build tree themselves). Without the map
# they differ (they name each checkout), which shows the test can fail.
set -u
cmake=$1 outside=$2 generators=$3 recgen=$4 pagegen=$5 stubs=$6 examples=$7 work=$8
rm -rf "$work" && mkdir -p "$work" || exit 2
status=0

# checkout NAME [MAP]: a copy of the project in $work/NAME/src, built in
# $work/NAME/build; map=yes maps the source directory.
checkout() {
  src=$work/$1/src build=$work/$1/build
  mkdir -p "$src" && cp "$outside"/* "$examples/cust.d" "$examples/cust.p" "$src/" || exit 2
  set -- -DPCTOOLS_LINE_PREFIX_MAP="$src=/project"
  [ "${map:-yes}" = yes ] || set --
  if ! "$cmake" -S "$src" -B "$build" -DRECGEN_EXECUTABLE="$recgen" -DPAGEGEN_EXECUTABLE="$pagegen" \
      -DGENERATORS_MODULE="$generators" -DEXAMPLE_DEFINITION="$src/cust.d" -DEXAMPLE_PAGE="$src/cust.p" \
      -DSTUB_DIR="$stubs" "$@" >"$work/log" 2>&1 || ! "$cmake" --build "$build" >>"$work/log" 2>&1; then
    cat "$work/log"
    echo "FAILED: building checkout $src"
    exit 1
  fi
}

generated="recgen_Cust/cust.dh recgen_Cust/cust.da recgen_Cust/cust.dx recgen_Cust/cust.di
  pagegen_CustPage/cust.ph pagegen_CustPage/cust.pa pagegen_CustPage/cust.px pagegen_CustPage/cust.pi"

map=yes checkout one
map=yes checkout two
for f in $generated; do
  cmp "$work/one/build/$f" "$work/two/build/$f" || { echo "FAILED: $f differs between the checkouts"; status=1; }
done
grep -q '^#line [0-9]* "/project/cust.p"$' "$work/one/build/pagegen_CustPage/cust.pi" ||
  { echo "FAILED: cust.pi names no mapped definition"; status=1; }
grep -q '^#line [0-9]* "pagegen_CustPage/cust.pi"$' "$work/one/build/pagegen_CustPage/cust.pi" ||
  { echo "FAILED: cust.pi does not name itself by its path in the build tree"; status=1; }
if grep -rq "$work" "$work/one/build/recgen_Cust" "$work/one/build/pagegen_CustPage"; then
  echo "FAILED: a generated file names the checkout"
  status=1
fi

map=no checkout three
if cmp -s "$work/one/build/recgen_Cust/cust.di" "$work/three/build/recgen_Cust/cust.di"; then
  echo "FAILED: without the map the checkouts should differ"
  status=1
fi
exit $status
