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
# One session holds the server for the whole test: a session killed last
# ends the server, and a new session started while it is still going
# would meet a server that is exiting.
t new-session -d -s hold "sleep 600" || { echo "FAIL: tmux would not start"; exit 1; }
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
# Waits until the command succeeds (up to 5 s).
until_ok() {
  i=0
  until "$@"; do
    i=$((i + 1))
    [ $i -lt 50 ] || return 1
    sleep 0.1
  done
}
# Whether the pane is on its alternate screen and shows the cursor (1 or 0).
pane() { t display-message -p -t v "alternate=#{alternate_on} cursor=#{cursor_flag}"; }
pane_is() { [ "$(pane)" = "$1" ]; }
same_screen() { screen | cmp -s - "$1"; }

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
t kill-session -t v

# Ctrl-Z from an interactive shell: the shell's screen with the cursor shown,
# none of the viewer's; fg: the viewer's screen as it was, before any key.
t new-session -d -s v -x 80 -y 25 "PS1='shell> ' bash --norc --noprofile -i"
see "shell>" || fail "the interactive shell"
keys "stty -g >before; clear" Enter
keys "'$bin/topicview' shop.hlp index" Enter
see "Page 1 of 2" || fail "topicview from the shell"
keys NPage
see "Page 2 of 2" || fail "Page Down before the stop"
screen >painted
keys C-z
see "Stopped" || fail "Ctrl-Z stops the viewer"
until_ok pane_is "alternate=0 cursor=1" || { pane; fail "Ctrl-Z: the alternate screen left, the cursor shown"; }
screen | grep -q "shell>" || fail "Ctrl-Z: the shell's prompt"
screen | grep -qE "Shop help|Second page|═|║" && fail "Ctrl-Z: the viewer's screen stayed"
keys fg Enter
until_ok same_screen painted || fail "fg: the last picture shown again"
pane_is "alternate=1 cursor=0" || { pane; fail "fg: the alternate screen taken, the cursor hidden"; }
keys q
until_ok pane_is "alternate=0 cursor=1" || fail "q after fg: the terminal given back"
keys 's=$?; stty -g >after; echo "EXIT=$s"' Enter
see "EXIT=0" || fail "q after fg"
screen | grep -q "Shop help" && fail "the viewer's screen stayed after fg and q"
cmp -s before after || fail "the terminal mode changed after a stop"
t kill-session -t v

[ $status = 0 ] && echo "topicview in tmux: all steps passed"
exit $status
