/*
 * The file name starts with a dash, but the tag spells it out as DASH-O.
 */
# test program DASH-O
echo "DASH-O runs" >&2
