/*
 * Lies inside a directory whose own name ends in .c; its message would show that it ran.
 */
# test program INNER
echo "INNER runs" >&2
