# SKIPSUITERUN
echo "the other file ran" >&2
