/*
 * Leaves a trace on standard error before failing with status 4.
 */
# test program B
echo "B runs" >&2
exit 4
