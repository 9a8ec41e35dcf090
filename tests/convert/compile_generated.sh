#!/bin/sh
# compile_generated.sh CC STUB GOLDEN_DIR [RECGEN]
# Puts every generated source that the golden cases under GOLDEN_DIR expect
# through the C compiler's syntax check, against a stub of the run time's
# names.
#
# A record (.dh): the header with the allocation file, the header with the
# external file, and the header and external file with the initialization
# file. A case that holds a file "nocompile" has inline code that is not
# meant to be C (cut by comment marks on purpose); its initialization file
# is skipped. A "nocompile" that says "all" marks a definition whose names
# the C cannot hold (the cases of the converters' warnings): none of its
# files is compiled.
#
# A page (.ph): the allocation file on its own, which includes the header by
# the name it was generated with, from the directory pagegen ran in; the
# header with the external file; and the header and external file with the
# initialization file. When the case's input holds record definitions (.d),
# the items refer to their field names: RECGEN converts them, and their
# header and external files come first. "nocompile" skips the
# initialization file here too.
set -u
cc=$1 stub=$2 golden=$3 recgen=${4:-}
status=0 checked=0
scratch=$(mktemp -d) || exit 2
trap 'rm -rf "$scratch"' EXIT
# One name a line, so that a path with blanks stays one word.
IFS='
'
check() {  # check FILE ARGS...: one syntax check
  file=$1
  shift
  if ! "$cc" -fsyntax-only -Wall -Werror -x c -include "$stub" "$@" "$file"; then
    echo "FAILED: $file"
    status=1
  fi
}

# skipall CASE_DIR: the case's outputs are not meant to compile at all.
skipall() { [ -e "$1/nocompile" ] && grep -qx all "$1/nocompile"; }

for dh in $(find "$golden" -path '*/out/*' -name '*.dh' | sort); do
  case_dir=${dh%%/out/*}
  base=${dh%.dh}
  skipall "$case_dir" && continue
  check "$base.da" -include "$dh"
  check "$base.dx" -include "$dh"
  [ -e "$case_dir/nocompile" ] || check "$base.di" -include "$dh" -include "$base.dx"
  checked=$((checked + 1))
done

for ph in $(find "$golden" -path '*/out/*' -name '*.ph' | sort); do
  case_dir=${ph%%/out/*}
  base=${ph%.ph}
  skipall "$case_dir" && continue
  set --
  for d in $(find "$case_dir/in" -name '*.d' 2>/dev/null | sort); do
    if [ -z "$recgen" ]; then
      echo "FAILED: $ph refers to a record, and no recgen was given"
      status=1
      continue
    fi
    work=$scratch/$checked
    mkdir -p "$work"
    cp "$d" "$work/"
    rbase=$(basename "$d" .d)
    if ! (cd "$work" && "$recgen" "$rbase" </dev/null >/dev/null 2>&1); then
      echo "FAILED: recgen $d"
      status=1
      continue
    fi
    set -- "$@" -include "$work/$rbase.dh" -include "$work/$rbase.dx"
  done
  check "$base.pa" -I "$case_dir/out"
  check "$base.px" -include "$ph"
  [ -e "$case_dir/nocompile" ] || check "$base.pi" "$@" -include "$ph" -include "$base.px"
  checked=$((checked + 1))
done

if [ "$checked" -eq 0 ]; then
  echo "no generated sources found under $golden"
  exit 1
fi
echo "$checked generated sources checked"
exit $status
