#!/bin/sh
# fragments_at_definition_line.sh CC STUB_DIR RECGEN PAGEGEN
# The C text that a definition carries outside its code section, converted
# as a build converts it (--batch --line-directives, outputs in a directory
# of their own, the definition named by --source-name): each mistake in it
# is reported by the C compiler, or by the linker from the debug lines, at
# the definition's file and at the line the author wrote it on:
# - a misspelt fld= field, a misspelt tblitm dst= item and an error in a
#   search key's expression (the compiler);
# - a wrong function name in an item option (the linker);
# - in a record, a bad desc= value, a bad bfac= value on the continuation
#   line of an index and a bad bufsiz= of a key (the compiler).
# And the directives only add lines: without them every output is the same
# text, line breaks aside.
set -u
cc=$1 stubs=$2 recgen=$3 pagegen=$4
status=0
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/src" "$dir/gen" "$dir/plain"

cat >"$dir/src/cust.d" <<'EOF'
prefix=cust
file="CUSTOMER.DAT"
desc=Customer file
custno typ=st8
name   typ=st30
street typ=st30
indexes
byno file="CUSTNO.IDX" &
     bfac=no_such_bfac
keys
number index=byno fld=custno bufsiz=NO_SUCH_SIZE
code
EOF

cat >"$dir/src/cust.p" <<'EOF'
prefix=cust
image
 No:     @a______
 Name:   @b____________________
 Street: @c____________________
entry
custno  at=a  caps
name    at=b  after=cust_chknam
street  at=c  fld=cust_fn.stret
search key=&cust_k_nme itm=name
table key=&cust_k_number title="Customers"
tblitm dst=custno src=cust_fn.custno hdr="Number" key
tblitm dst=nmae src=cust_fn.name hdr="Name"
code
int cust_chkname(pdf_map map)
{
 (void)map;
 return 0;
}
EOF

# at FILE PATTERN: the definition line that holds PATTERN.
at() { grep -n -- "$2" "$dir/src/$1" | head -1 | cut -d: -f1; }

# expect WHAT FILE LINE PATTERN: a report line names FILE:LINE and PATTERN.
expect() {
  if ! grep -q "$2:$3:.*$4" "$dir/err"; then
    echo "FAILED: $1: nothing reported at $2:$3 about $4; the reports were:"
    cat "$dir/err"
    status=1
  fi
}

convert() {  # convert TOOL NAME EXT OUTDIR [OPTIONS]
  tool=$1 name=$2 ext=$3 odir=$4
  shift 4
  if ! "$tool" --batch --output-dir="$odir" --source-name="$dir/src/$name$ext" "$@" "$dir/src/$name" 2>"$dir/err"; then
    echo "FAILED: converting $name$ext"
    cat "$dir/err"
    exit 1
  fi
}
for out in gen plain; do
  opts=
  [ "$out" = gen ] && opts=--line-directives
  convert "$recgen" cust .d "$dir/$out" $opts
  convert "$pagegen" cust .p "$dir/$out" $opts
done

d=$dir/src/cust.d p=$dir/src/cust.p
(cd "$dir/gen" && "$cc" -fsyntax-only -x c -include "$stubs/ddf_stub.h" -include cust.dh -include cust.dx \
  cust.di) 2>"$dir/err"
expect "desc= of the record" "$d" "$(at cust.d '^desc=')" "Customer"
expect "bfac= on a continuation line" "$d" "$(at cust.d 'bfac=')" "no_such_bfac"
(cd "$dir/gen" && "$cc" -fsyntax-only -x c -include "$stubs/ddf_stub.h" -include cust.dh cust.da) 2>"$dir/err"
expect "bufsiz= of a key" "$d" "$(at cust.d 'bufsiz=')" "NO_SUCH_SIZE"

printf '#include "pdf_stub.h"\n#include "cust.dh"\n#include "cust.dx"\n#include "cust.pa"\n#include "cust.pi"\n' \
  >"$dir/gen/page.c"
(cd "$dir/gen" && "$cc" -fsyntax-only -I"$stubs" -I. page.c) 2>"$dir/err"
expect "a misspelt fld=" "$p" "$(at cust.p 'fld=cust_fn.stret')" "stret"
expect "an error in a search key" "$p" "$(at cust.p '^search')" "cust_k_nme"
expect "a misspelt tblitm dst=" "$p" "$(at cust.p 'dst=nmae')" "nmae"

# The function name: declared by the generated header, so only the link
# finds it missing, at the line the debug information gives. The other
# mistakes are mended first.
sed -i 's/^desc=.*/desc="Customers"/; s/no_such_bfac/8/; s/NO_SUCH_SIZE/24/' "$dir/src/cust.d"
sed -i 's/stret/street/; s/cust_k_nme/cust_k_number/; s/dst=nmae/dst=NULL/' "$dir/src/cust.p"
convert "$recgen" cust .d "$dir/gen" --line-directives
convert "$recgen" cust .d "$dir/plain"
convert "$pagegen" cust .p "$dir/gen" --line-directives
if (cd "$dir/gen" && "$cc" -g -c -I"$stubs" -I. page.c -o page.o) 2>"$dir/err"; then
  (cd "$dir/gen" && "$cc" page.o -o page) 2>"$dir/err"
  expect "a wrong function name in an option" "$p" "$(at cust.p 'after=cust_chknam')" "cust_chknam"
else
  echo "FAILED: the corrected page does not compile"
  cat "$dir/err"
  status=1
fi
convert "$pagegen" cust .p "$dir/plain"

# The directives add lines, and break a line only between two tokens. The
# page's allocation and external files carry none of the author's text.
for f in cust.dh cust.da cust.dx cust.di cust.ph cust.pa cust.px cust.pi; do
  grep -v '^#line ' "$dir/gen/$f" | tr -d '\n' >"$dir/a"
  tr -d '\n' <"$dir/plain/$f" >"$dir/b"
  cmp -s "$dir/a" "$dir/b" || { echo "FAILED: $f is another text with the directives"; status=1; }
  case $f in
    cust.pa|cust.px) ;;
    *) grep -q '^#line ' "$dir/gen/$f" || { echo "FAILED: $f has no directive"; status=1; } ;;
  esac
done
exit $status
