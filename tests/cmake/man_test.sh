#!/bin/sh
# man_test.sh MANDIR BINDIR SOURCE WORK TOOL...
# For the manual page of each tool:
#  1. man renders it without a single warning;
#  2. it carries the version that the tool reports; each command line of its SYNOPSIS is one that the tool's own usage text
#     gives (tool name in lower case, <word> shown as word), and the tool
#     answers the --help and --version of the last SYNOPSIS line;
#  3. every option that the tool's --help lists is in the page, and the page
#     refers to the section-5 page that --help names;
#  4. every "$ " command of its EXAMPLES runs, in a copy of examples/, with
#     exit status 0 (suiterun's with stand-in compilers that build programs
#     which pass).
# Every section-5 page in MANDIR renders without a warning, with its name,
# the version of the tools, and a reference to the tool that reads the
# format.
set -u
mandir=$1 bindir=$(cd "$2" && pwd) src=$3 work=$4
shift 4
fail() { echo "FAIL: $*"; status=1; }
status=0
export LC_ALL=C MANWIDTH=200

rm -rf "$work" && mkdir -p "$work" || exit 1

# section PAGE NAME: the lines of one section of the rendered page, trimmed.
section() {
  awk -v name="$2" '
    /^[^ \t]/ { on = ($0 == name); next }
    on && NF { sub(/^[ \t]+/, ""); sub(/[ \t]+$/, ""); print }' "$1"
}

# The command lines a usage text gives: the words after "Usage:" or "or:"
# (or on the line after a bare "Usage:"), the tool name lower-cased, the
# angle brackets dropped.
usage_lines() {
  awk -v tool="$1" '
    { line = $0; sub(/^[ \t]*(\? )?/, "", line); cand = "" }
    line ~ /^(Usage|or):/ {
      sub(/^(Usage|or):[ \t]*/, "", line)
      if (line == "") { pending = 1; next }
      cand = line
    }
    cand == "" && pending && line != "" { cand = line; pending = 0 }
    cand != "" {
      n = split(cand, w, /[ \t]+/)
      if (tolower(w[1]) != tool) next
      out = tool
      for (i = 2; i <= n; i++) { gsub(/[<>]/, "", w[i]); out = out " " w[i] }
      print out
    }'
}

for tool in "$@"; do
  page=$mandir/$tool.1
  [ -f "$page" ] || { fail "$tool: no manual page"; continue; }

  # 1. Rendering warnings, at the width of a common terminal; the text is
  # then taken from a rendering wide enough not to break any line.
  MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$work/$tool.warn"
  man -l "$page" 2>/dev/null | col -bx >"$work/$tool.plain"
  if [ -s "$work/$tool.warn" ]; then fail "$tool.1 renders with warnings:"; cat "$work/$tool.warn"; fi
  grep -q "^SYNOPSIS" "$work/$tool.plain" || fail "$tool.1 does not render"

  # 2. The SYNOPSIS against the tool's usage text.
  section "$work/$tool.plain" SYNOPSIS >"$work/$tool.synopsis"
  last=$(tail -1 "$work/$tool.synopsis")
  [ "$last" = "$tool --help | --version" ] || fail "$tool.1: last SYNOPSIS line is '$last'"
  sed '$d' "$work/$tool.synopsis" >"$work/$tool.shown"
  "$bindir/$tool" --help </dev/null >"$work/$tool.help" 2>&1 || fail "$tool --help failed"
  "$bindir/$tool" --version </dev/null >"$work/$tool.version" 2>&1 || fail "$tool --version failed"
  version=$(sed -n "s/^$tool (pctools) //p" "$work/$tool.version")
  [ -n "$version" ] || fail "$tool --version: no version line"
  tail -1 "$work/$tool.plain" | grep -q "^pctools $version " ||
    fail "$tool.1 is not the page of version $version"
  usage_lines "$tool" <"$work/$tool.help" >"$work/$tool.usage"
  [ -s "$work/$tool.usage" ] || fail "$tool --help shows no command line"
  if ! diff -u "$work/$tool.usage" "$work/$tool.shown" >"$work/$tool.diff"; then
    fail "$tool.1: SYNOPSIS differs from the usage text"; cat "$work/$tool.diff"
  fi

  # 3. The options of --help, "-k, --keep-going   text" or "--name=VALUE  text",
  # each by its name.
  sed -n '/^Options:$/,/^$/p' "$work/$tool.help" | sed -n 's/^ *\(-[^ ].*\)/\1/p' |
    sed 's/   *.*//; s/[][]//g' | tr ', ' '\n\n' | sed -n 's/^\(-[-A-Za-z0-9]*\).*/\1/p' >"$work/$tool.options"
  grep -qx -- --help "$work/$tool.options" || fail "$tool --help lists no options"
  while IFS= read -r opt; do
    grep -q -e "$opt\([^-A-Za-z0-9]\|\$\)" "$work/$tool.plain" || fail "$tool.1 does not document $opt"
  done <"$work/$tool.options"
  for format in $(sed -n 's/.*man 5 \([-a-z0-9]*\).*/\1/p' "$work/$tool.help"); do
    [ -f "$mandir/$format.5" ] || fail "$tool --help names $format(5), which is not built"
    section "$work/$tool.plain" "SEE ALSO" | grep -qF "$format(5)" || fail "$tool.1 does not refer to $format(5)"
  done

  # 4. The EXAMPLES, each in a fresh copy of the examples.
  section "$work/$tool.plain" EXAMPLES | sed -n 's/^\$ //p' >"$work/$tool.examples"
  [ -s "$work/$tool.examples" ] || fail "$tool.1 shows no example command"
  n=0
  while IFS= read -r cmd; do
    n=$((n + 1))
    dir=$work/$tool.example$n
    cp -R "$src/examples" "$dir" && rm -rf "$dir/downstream" "$dir/CMakeLists.txt"
    fake=$dir/.compilers
    mkdir -p "$fake"
    # A compiler that "builds" the source it is given into a program that
    # passes: enough to run suiterun's examples.
    cat >"$fake/bcc" <<'EOF'
#!/bin/sh
for a; do case $a in *.[cC]) src=$a ;; esac; done
printf '#!/bin/sh\nexit 0\n' >"${src%.*}.EXE" && chmod +x "${src%.*}.EXE"
EOF
    cp "$fake/bcc" "$fake/tcc" && chmod +x "$fake/bcc" "$fake/tcc"
    if [ "$tool" = suiterun ]; then
      for s in strtst.c numtst.c; do echo "int main(void) { return 0; }" >"$dir/$s"; done
      printf 'strtst.c\nnumtst.c\n' >"$dir/tests.lst"
    fi
    if ! (cd "$dir" && PATH="$bindir:$fake:/usr/bin:/bin" sh -c "$cmd" </dev/null \
            >"$dir.out" 2>&1); then
      fail "$tool.1 example '$cmd' failed:"; cat "$dir.out"
    fi
  done <"$work/$tool.examples"
done
# The pages of the formats.
formats=0
for page in "$mandir"/*.5; do
  [ -f "$page" ] || continue
  formats=$((formats + 1))
  name=$(basename "$page" .5)
  MANWIDTH=80 man --warnings -l "$page" >/dev/null 2>"$work/$name.warn"
  man -l "$page" 2>/dev/null | col -bx >"$work/$name.plain"
  if [ -s "$work/$name.warn" ]; then fail "$name.5 renders with warnings:"; cat "$work/$name.warn"; fi
  section "$work/$name.plain" NAME | grep -q "^$name - " || fail "$name.5 has no NAME line"
  tail -1 "$work/$name.plain" | grep -q "^pctools $version " || fail "$name.5 is not the page of version $version"
  readers=
  for tool in "$@"; do
    grep -q "man 5 .*$name" "$work/$tool.help" 2>/dev/null && readers="$readers $tool"
  done
  [ -n "$readers" ] || fail "no tool's --help names $name(5)"
  for tool in $readers; do
    section "$work/$name.plain" "SEE ALSO" | grep -qF "$tool(1)" || fail "$name.5 does not refer to $tool(1)"
  done
done
[ "$formats" -gt 0 ] || fail "no section-5 page in $mandir"
[ "$status" -eq 0 ] && echo "manual pages: all checks passed"
exit "$status"
