/*
 * The word "never" reaches standard error if this script is run at all.
 */
# CC-NOT-EXECUTABLE
echo never >&2
