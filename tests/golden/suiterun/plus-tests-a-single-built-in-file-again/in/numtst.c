/*
 * Running it twice would print the line twice, as it keeps no state.
 */
# test program NUMTST
echo "NUMTST runs" >&2
