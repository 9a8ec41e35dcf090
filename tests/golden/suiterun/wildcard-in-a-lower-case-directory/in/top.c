/*
 * Its tag tells a run of this file from one of sub/one.c.
 */
# test program TOP
echo "TOP runs" >&2
