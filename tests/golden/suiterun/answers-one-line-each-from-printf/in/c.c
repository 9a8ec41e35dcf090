/*
 * Status 1 follows the message, so the run is visible though it fails.
 */
# test program C
echo "C runs" >&2
exit 1
