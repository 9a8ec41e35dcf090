# test program A
/* Leaves one line on stderr and ends with echo's status. */
echo "A runs" >&2
