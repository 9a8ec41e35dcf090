#!/bin/sh
# preview_terminal_test.sh PAGEGEN EXAMPLES WORK
# The preview on a terminal (tmux): with standard output a terminal,
# --preview writes colours (the ansi form), and what the terminal then shows,
# read back with capture-pane, is the text form line for line. Skipped
# (status 77) without tmux or a UTF-8 locale.
set -u
pagegen=$1 examples=$2 work=$3
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }
utf8=$(locale -a 2>/dev/null | grep -i -m1 -E '^(C|en_US)\.utf-?8$')
[ -n "$utf8" ] || { echo "no UTF-8 locale: skipped"; exit 77; }
export LC_ALL=$utf8
fail() { echo "FAIL: $*"; status=1; }
status=0

rm -rf "$work" && mkdir -p "$work" || exit 1
cp "$examples/cust.p" "$examples/cust.d" "$work/" || exit 1
socket=pctools-preview-$$
t() { tmux -L "$socket" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null' EXIT
# A pane wider and taller than the screen, so that nothing wraps or scrolls.
t new-session -d -x 100 -y 30 -s preview \
  "cd '$work' && '$pagegen' --preview --record=cust.d cust 2>console.txt; echo \$? >status.txt; tmux -L '$socket' wait-for -S shown; sleep 60" ||
  { echo "tmux does not start: skipped"; exit 77; }
timeout 30 tmux -L "$socket" -f /dev/null wait-for shown || fail "the preview did not end"
t capture-pane -p -t preview -S 0 -E 24 >"$work/screen.txt"
t capture-pane -p -e -t preview -S 0 -E 24 >"$work/screen.sgr"
t kill-server 2>/dev/null

[ "$(cat "$work/status.txt")" = 0 ] || fail "pagegen --preview ended with status $(cat "$work/status.txt")"
(cd "$work" && "$pagegen" --preview=text --record=cust.d --no-warnings cust >text.txt 2>/dev/null </dev/null) ||
  fail "pagegen --preview=text failed"
if ! diff -u "$work/text.txt" "$work/screen.txt"; then fail "the terminal shows other characters than the text form"; fi
# On the terminal the default form is the coloured one: the pane holds the
# border's white on cyan and an entry field's white on blue.
esc=$(printf '\033')
grep -q "${esc}\[97m${esc}\[46m" "$work/screen.sgr" || fail "the terminal shows no white on cyan"
grep -q "${esc}\[97m${esc}\[44m_" "$work/screen.sgr" || fail "the terminal shows no white on blue field"
[ "$(grep -c '' "$work/screen.txt")" -eq 25 ] || fail "the pane does not hold 25 rows"

[ "$status" -eq 0 ] && echo "preview on a terminal: the same as the text form"
exit "$status"
