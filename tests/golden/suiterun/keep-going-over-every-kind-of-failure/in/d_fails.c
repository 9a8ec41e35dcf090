/*
 * Prints its line, then fails through an ordinary exit with status 3.
 */
# test program D
echo "D runs" >&2
exit 3
