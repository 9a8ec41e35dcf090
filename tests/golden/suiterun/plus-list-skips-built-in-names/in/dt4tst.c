/*
 * A single echo to standard error shows that this script was run.
 */
# test program DT4TST
echo "DT4TST runs" >&2
