/*
 * Prints before sending itself SIGKILL, which cannot be caught, so no later line could run.
 */
# test program KILLED
echo "KILLED runs" >&2
kill -KILL $$
