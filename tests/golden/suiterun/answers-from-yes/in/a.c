/*
 * Shell script that reports on standard error, then ends with status 2.
 */
# test program A
echo "A runs" >&2
exit 2
