/*
 * Its message shows that running went on to this script.
 */
# test program NEXT
echo "NEXT runs" >&2
