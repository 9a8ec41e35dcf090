/*
 * One line on standard error marks the run; standard output stays empty.
 */
# test program IOLTST
echo "IOLTST runs" >&2
