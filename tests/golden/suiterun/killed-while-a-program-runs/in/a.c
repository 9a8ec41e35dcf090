/*
 * The child's process id goes into sleeper.pid before the signal is sent, so the file exists by
 * the time the parent reacts.
 */
# test program A: starts a child of its own, then has suiterun sent the
# signal named in the file "signal", and waits.
echo "A runs" >&2
sleep 60 &
echo $! > sleeper.pid
kill -"$(cat signal)" $PPID
wait
