/*
 * With no exit line, the status is that of the echo.
 */
# test program MIXED
echo "MIXED runs" >&2
