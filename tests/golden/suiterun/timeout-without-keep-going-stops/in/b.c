/*
 * Does not sleep; its message would show that it was started.
 */
# test program B
echo "B runs" >&2
