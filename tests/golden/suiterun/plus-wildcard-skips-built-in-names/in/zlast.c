/*
 * Announces itself on standard error, then ends successfully.
 */
# test program ZLAST
echo "ZLAST runs" >&2
