/*
 * Ends with the echo, whose success gives the script status 0.
 */
# test program F
echo "F runs" >&2
