#!/bin/sh
# topicview on a terminal, driven in tmux: the first screen, a page turned,
# a tag chosen and followed into the other help file, back again, a tag
# whose passage is missing, quitting; and after each run (q, and a SIGTERM)
# the terminal in the mode it had before and off the viewer's screen.
# Skipped (status 77) without tmux.
#   topicview_tmux_test.sh TOOL_DIR SOURCE_DIR WORK_DIR
set -u
bin=$1 src=$2 work=$3
command -v tmux >/dev/null || { echo "skipped: no tmux"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 1
cd "$work" || exit 1
cp "$src/tests/golden/topicgen/html_pages_with_links_between_them/in/"*.hlp . || exit 1
sock=topicview-test-$$
t() { tmux -L "$sock" -f /dev/null "$@"; }
trap 't kill-server 2>/dev/null' EXIT
status=0
fail() { echo "FAIL: $1"; echo "--- screen:"; t capture-pane -p -t v; status=1; }
screen() { t capture-pane -p -t v; }
# Waits until the screen shows the text (up to 5 s).
see() {
  i=0
  while [ $i -lt 50 ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}
keys() { t send-keys -t v "$@"; }

t new-session -d -s v -x 80 -y 25 \
  "stty -g >before; '$bin/topicview' shop.hlp index; s=\$?; stty -g >after; echo \"EXIT=\$s\"; sleep 60"
see "Shop help" || fail "the first screen"
see "Page 1 of 2" || fail "the page count"
see "-> shop.hlp acount" || fail "the first tag chosen"
keys NPage
see "Second page: back to the contents." || fail "Page Down"
see "Page 2 of 2" || fail "Page Down: the page count"
keys PPage
see "See Account and the common keys." || fail "Page Up"
keys Enter
see "shop.hlp has no passage \"acount\"" || fail "a tag whose passage is missing"
keys Tab
see "-> common.hlp keys" || fail "Tab"
keys BTab
see "-> shop.hlp acount" || fail "Shift-Tab"
keys Tab Enter
see "Esc leaves the page." || fail "Enter into common.hlp"
see "═ Keys ═" || fail "the other file's passage title"
keys BSpace
see "See Account and the common keys." || fail "Backspace"
keys q
see "EXIT=0" || fail "q"
screen | grep -q "Shop help" && fail "the viewer's screen stayed"
cmp -s before after || fail "the terminal mode changed"
t kill-session -t v

# Esc quits too; a SIGTERM gives the terminal back before the tool ends.
t new-session -d -s v -x 80 -y 25 \
  "stty -g >before; '$bin/topicview' common.hlp; s=\$?; stty -g >after; echo \"EXIT=\$s\"; sleep 60"
see "Common help" || fail "common.hlp"
keys Escape
see "EXIT=0" || fail "Esc"
t kill-session -t v
t new-session -d -s v -x 80 -y 25 \
  "stty -g >before; sh -c 'echo \$\$ >pid; exec \"\$0\" common.hlp' '$bin/topicview'; s=\$?; stty -g >after; echo \"EXIT=\$s\"; sleep 60"
see "Common help" || fail "common.hlp again"
kill -TERM "$(cat pid)"
see "EXIT=143" || fail "SIGTERM ends the viewer by the signal"
screen | grep -q "Common help" && fail "the viewer's screen stayed after SIGTERM"
cmp -s before after || fail "the terminal mode changed after SIGTERM"
[ $status = 0 ] && echo "topicview in tmux: all steps passed"
exit $status
