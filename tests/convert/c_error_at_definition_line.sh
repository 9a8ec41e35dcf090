#!/bin/sh
# c_error_at_definition_line.sh CC STUB_DIR RECGEN PAGEGEN
# A definition whose code section holds a C error, converted as a build
# converts it (a staged copy, --line-directives, --source-name naming the
# original): the C compiler must report the error at the original file and
# at the line the author wrote, past continued lines, empty lines, comment
# lines, a byte 138 that the converters take as a line end and a macro
# spliced over lines by backslashes.
set -u
cc=$1 stubs=$2 recgen=$3 pagegen=$4
status=0
dir=$(mktemp -d) || exit 2
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/src" "$dir/build"

code() {  # the code section; the undeclared name stands on line $1 of the file
  printf 'int app_a = 1 + &\n  2 + &\n  3;\n\n! a comment line\nint app_b = 4; ! a comment\n'
  printf 'int app_c = 5;\212 int app_d = 6;\n'
  printf '#define APP_SUM(a) (a + &\n  1 + \\\n  2)\nint app_f = APP_SUM(3);\n'
  printf 'int app_e = undeclared_name;\n'
}

# expect TOOL FILE LINE: the compiler's first error names FILE:LINE.
expect() {
  if ! grep -q "^$2:$3:[0-9]*: error: .*undeclared_name" "$dir/err"; then
    echo "FAILED: $1: the compiler did not report $2:$3; it said:"
    cat "$dir/err"
    status=1
  fi
}

{ printf 'prefix=cust\nname typ=st8\nindexes\nkeys\ncode\n'; code; } >"$dir/src/cust.d"
cp "$dir/src/cust.d" "$dir/build/cust.d"
if (cd "$dir/build" && "$recgen" --batch --line-directives --source-name=../src/cust.d cust); then
  (cd "$dir/build" && "$cc" -fsyntax-only -x c -include "$stubs/ddf_stub.h" -include cust.dh \
    -include cust.dx cust.di) 2>"$dir/err"
  expect recgen '\.\./src/cust\.d' 17
else
  echo "FAILED: recgen"
  status=1
fi

{ printf 'prefix=pg\nimage\nentry\ncode\n'; code; } >"$dir/src/page.p"
cp "$dir/src/page.p" "$dir/build/page.p"
if (cd "$dir/build" && "$pagegen" --batch --line-directives --source-name=../src/page.p page); then
  (cd "$dir/build" && "$cc" -fsyntax-only -x c -include "$stubs/pdf_stub.h" -include page.ph \
    -include page.px page.pi) 2>"$dir/err"
  expect pagegen '\.\./src/page\.p' 16
else
  echo "FAILED: pagegen"
  status=1
fi
exit $status
