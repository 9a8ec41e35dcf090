#!/bin/sh
# compile_generated.sh CC STUB GOLDEN_DIR
# Puts every record that the golden recgen cases expect through the C
# compiler's syntax check, against a stub of the data run time's names:
# the header with the allocation file, the header with the external file,
# and the header and external file with the initialization file. A case that
# holds a file "nocompile" generates code that is not meant to be C (its
# inline code is cut by a comment mark) and is skipped.
set -u
cc=$1 stub=$2 golden=$3
status=0 checked=0
for dh in "$golden"/*/out/*.dh; do
  [ -e "$dh" ] || continue
  out=$(dirname "$dh")
  case_dir=$(dirname "$out")
  [ -e "$case_dir/nocompile" ] && continue
  base=${dh%.dh}
  flags="-fsyntax-only -Wall -Werror -x c"
  for step in da dx di; do
    if [ "$step" = di ]; then
      extra="-include $base.dx"
    else
      extra=
    fi
    # shellcheck disable=SC2086
    if ! "$cc" $flags -include "$stub" -include "$dh" $extra "$base.$step"; then
      echo "FAILED: $base.$step"
      status=1
    fi
  done
  checked=$((checked + 1))
done
if [ "$checked" -eq 0 ]; then
  echo "no generated records found under $golden"
  exit 1
fi
echo "$checked generated records checked"
exit $status
