/*
 * Prints a tag different from that of top.c, one directory up.
 */
# test program ONE
echo "ONE runs" >&2
