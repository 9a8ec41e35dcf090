/*
 * Names itself on standard error, which tells its run from that of dt4tst.c.
 */
# test program EXTRA
echo "EXTRA runs" >&2
