/* SKIPSUITERUN */
echo never >&2
