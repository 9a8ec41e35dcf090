/*
 * The message is written before the 60-second sleep, so it appears even if the script is stopped
 * early.
 */
# test program A
echo "A runs" >&2
sleep 60
