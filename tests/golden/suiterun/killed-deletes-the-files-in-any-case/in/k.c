# test program K: has suiterun sent SIGTERM, and waits.
/* Signals its parent, then stays alive five seconds, sleep its child. */
echo "K runs" >&2
kill -TERM $PPID
sleep 5
