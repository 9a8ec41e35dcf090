/*
 * Stores its child's process id in sleeper.pid, then waits on that 60-second sleep.
 */
# test program B: it and what it starts ignore SIGTERM, so only the SIGKILL
# after the grace ends them.
/* This must come before the sleep starts, because a child inherits ignored signals. */
trap '' TERM
echo "B runs" >&2
sleep 60 &
echo $! > sleeper.pid
wait
