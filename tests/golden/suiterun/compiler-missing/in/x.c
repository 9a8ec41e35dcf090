/*
 * Shell text despite the .c name; its message goes to standard error.
 */
# test program X
echo "X runs" >&2
