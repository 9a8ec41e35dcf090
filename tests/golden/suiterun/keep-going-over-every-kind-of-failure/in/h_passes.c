/*
 * Succeeds with status 0 once its line is written to standard error.
 */
# test program H
echo "H runs" >&2
