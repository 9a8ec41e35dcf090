/*
 * Writes to standard error, leaving standard output untouched.
 */
# test program OTLTST
echo "OTLTST runs" >&2
