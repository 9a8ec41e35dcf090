/*
 * Its line on standard error would reveal that the script had run.
 */
# test program B
echo "B never runs" >&2
