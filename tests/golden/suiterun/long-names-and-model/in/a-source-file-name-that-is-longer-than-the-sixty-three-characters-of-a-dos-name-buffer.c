/*
 * Prints a short tag in place of its own very long file name.
 */
# test program LONG
echo "LONG runs" >&2
