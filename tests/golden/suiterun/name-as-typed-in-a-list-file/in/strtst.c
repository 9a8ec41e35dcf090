/*
 * The upper-case tag in the message is fixed text, not taken from the file name.
 */
# test program STRTST
echo "STRTST runs" >&2
