/*
 * Counterpart of fails.c: the same kind of message, but a successful end.
 */
# test program PASSES
echo "PASSES runs" >&2
