/*
 * Writes to the same two streams as a.c, with B in its text.
 */
# test program B
echo "B runs" >&2
echo 'B writes to stdout'
