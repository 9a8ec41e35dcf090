# test program TWO
echo "TWO runs" >&2
