/*
 * Its message appears on standard error if the script is run.
 */
# test program IPSTST
echo "IPSTST runs" >&2
