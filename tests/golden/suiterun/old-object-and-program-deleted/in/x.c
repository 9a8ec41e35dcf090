/*
 * Lists names ending in .obj or .exe, in either case, on one line; with no match the label stands
 * alone and the status is still 0.
 */
# test program X
echo "X runs" >&2
echo 'objects and programs now:' $(ls | grep -i -e '[.]obj$' -e '[.]exe$') >&2
