/* SKIPSUITERUN: this test program is not ready yet, so suiterun skips it
   without compiling it. */
#include <stdio.h>

int main(void)
{
    printf("skipped: this never runs\n");
    return 1;
}
