/*
 * Takes no arguments and reads no input; it just reports its run.
 */
# test program LSTTST
echo "LSTTST runs" >&2
