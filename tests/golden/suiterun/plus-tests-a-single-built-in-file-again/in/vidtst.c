/*
 * Creates no files; the message is the sole sign of a run.
 */
# test program VIDTST
echo "VIDTST runs" >&2
