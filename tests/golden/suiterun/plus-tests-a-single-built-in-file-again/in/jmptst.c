/*
 * Reports its tag on standard error and ends with the echo's status.
 */
# test program JMPTST
echo "JMPTST runs" >&2
