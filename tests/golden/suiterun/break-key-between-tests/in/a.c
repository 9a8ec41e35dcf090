/*
 * Prints first, then sends SIGINT to its parent process, not to itself.
 */
# test program A
echo "A runs" >&2
kill -INT $PPID
