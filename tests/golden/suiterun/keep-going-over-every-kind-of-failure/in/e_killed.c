/*
 * Ends by sending itself SIGSEGV, so a signal ends it, not an exit status.
 */
# test program E
echo "E runs" >&2
kill -SEGV $$
