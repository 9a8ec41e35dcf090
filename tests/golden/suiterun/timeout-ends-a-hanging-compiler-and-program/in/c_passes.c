/*
 * Finishes at once with status 0, unlike b_program_hangs.c.
 */
# test program C
echo "C runs" >&2
