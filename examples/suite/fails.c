/* A test program that fails: one check does not hold, so it ends with a
   non-zero status and suiterun asks whether to go on. */
#include <stdio.h>

static int days_in(int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[month - 1];
}

int main(void)
{
    int year = 2024;
    int leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (days_in(2) != 28 + leap) {
        printf("fails: February %d has %d days, expected %d\n", year, days_in(2), 28 + leap);
        return 3;
    }
    printf("fails: all checks passed\n");
    return 0;
}
