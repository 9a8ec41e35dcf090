/*
 * Each script in this directory prints its own tag, so the messages show the run order.
 */
# test program DFMTST
echo "DFMTST runs" >&2
