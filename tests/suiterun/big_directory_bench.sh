#!/bin/sh
# big_directory_bench.sh SUITERUN [FILES] [TESTS] [RUNS]
# Times suiterun over TESTS passing test programs (default 20) that stand
# beside FILES other files (default 100000), with a stand-in compiler that
# only copies the source into the program file, against the same tests in
# a directory of their own. Prints the median of RUNS runs (default 5) of
# each, for a wildcard and for a list file. Run by hand; not a test.
set -u
suiterun=$1 files=${2:-100000} tests=${3:-20} runs=${4:-5}
work=$(mktemp -d "${TMPDIR:-/tmp}/big_directory.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin" "$work/small" "$work/big"
cat > "$work/bin/bcc" <<'CC'
#!/bin/sh
src=$5 base=${5%.*}
: > "$base.obj" && cp "$src" "$base.exe" && chmod +x "$base.exe"
CC
chmod +x "$work/bin/bcc"
for dir in small big; do
  i=1
  while [ "$i" -le "$tests" ]; do
    printf '#!/bin/sh\nexit 0\n' > "$work/$dir/t$i.c"
    echo "t$i.c" >> "$work/$dir/tests.lst"
    i=$((i + 1))
  done
done
(cd "$work/big" && seq -f 'other%06g.txt' 1 "$files" | xargs touch)

# median DIR ARG: the median wall time in seconds of RUNS runs.
median() {
  r=1
  while [ "$r" -le "$runs" ]; do
    start=$(date +%s.%N)
    (cd "$work/$1" && PATH="$work/bin:$PATH" "$suiterun" bcc l - "$2" </dev/null 2>/dev/null) ||
      { echo "suiterun failed in $1" >&2; exit 1; }
    end=$(date +%s.%N)
    printf "%.3f\n" "$(echo "$end - $start" | bc)"
    r=$((r + 1))
  done | sort -n | sed -n "$(((runs + 1) / 2))p"
}
for arg in '*.C' '@tests.lst'; do
  printf '%-11s %d tests alone: %s s, beside %d files: %s s\n' "$arg" "$tests" \
    "$(median small "$arg")" "$files" "$(median big "$arg")"
done
