# test program B: suiterun is interrupted while B runs, and B hangs.
/* Signals its parent, then becomes the sleep itself, keeping its PID. */
echo "B runs" >&2
kill -INT $PPID
exec sleep 30
