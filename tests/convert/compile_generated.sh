#!/bin/sh
# compile_generated.sh CC STUB GOLDEN_DIR
# Puts every record that the golden recgen cases expect through the C
# compiler's syntax check, against a stub of the data run time's names:
# the header with the allocation file, the header with the external file,
# and the header and external file with the initialization file. A case that
# holds a file "nocompile" has inline code that is not meant to be C (cut by
# comment marks on purpose); its initialization file is skipped.
set -u
cc=$1 stub=$2 golden=$3
status=0 checked=0
# One name a line, so that a path with blanks stays one word.
IFS='
'
for dh in $(find "$golden" -path '*/out/*' -name '*.dh' | sort); do
  case_dir=${dh%%/out/*}
  base=${dh%.dh}
  steps="da dx di"
  [ -e "$case_dir/nocompile" ] && steps="da dx"
  for step in $(echo "$steps" | tr ' ' '\n'); do
    if [ "$step" = di ]; then
      set -- -include "$base.dx"
    else
      set --
    fi
    if ! "$cc" -fsyntax-only -Wall -Werror -x c -include "$stub" -include "$dh" "$@" "$base.$step"; then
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
