/*
 * Uses both streams: the run message on standard error, then a line on standard output.
 */
# test program A
echo "A runs" >&2
echo 'A writes to stdout'
