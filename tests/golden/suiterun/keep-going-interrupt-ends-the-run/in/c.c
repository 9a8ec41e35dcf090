# test program C
/* Its line on stderr would show that the run went on. */
echo "C never runs" >&2
