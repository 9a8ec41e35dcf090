# test program FAILS
/* Reports on stderr, then ends with status 1, a failure. */
echo "FAILS runs" >&2
exit 1
