/*
 * The marker stands nearer the start of the line here than in past.c.
 */
#                                                                                                                              SKIPSUITERUN
echo "INSIDE runs" >&2
