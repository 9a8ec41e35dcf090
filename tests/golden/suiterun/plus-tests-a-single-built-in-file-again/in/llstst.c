/*
 * Nothing follows the echo, so a successful write means status 0.
 */
# test program LLSTST
echo "LLSTST runs" >&2
