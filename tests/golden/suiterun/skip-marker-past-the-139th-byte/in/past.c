/*
 * More blanks push the marker further right than in inside.c; the echo shows whether the script
 * ran.
 */
#                                                                                                                                          SKIPSUITERUN
echo "PAST runs" >&2
