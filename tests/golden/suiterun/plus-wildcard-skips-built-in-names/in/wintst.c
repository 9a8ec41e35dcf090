/*
 * Prints a tag that differs from those of ipstst.c and zlast.c.
 */
# test program WINTST
echo "WINTST runs" >&2
