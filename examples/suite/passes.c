/* A test program that passes: every check holds, exit status 0. */
#include <stdio.h>
#include <string.h>

/* A failed check prints its text and sets this flag, later checks still run, and the flag becomes
   the exit status. */
static int failed = 0;

static void check(int ok, const char *what)
{
    if (!ok) {
        printf("passes: FAILED: %s\n", what);
        failed = 1;
    }
}

int main(void)
{
    /* The built name needs 9 bytes with its NUL. */
    char name[13];
    strcpy(name, "STRTST");
    strcat(name, ".C");
    check(strlen(name) == 8, "a file name of eight characters");
    check(strcmp(name, "STRTST.C") == 0, "the name as built");
    /* The cast gives 233, above 'z' (122 in ASCII). */
    check((unsigned char)'\xe9' > 'z', "char is unsigned (-K)");
    printf("passes: %s\n", failed ? "some checks failed" : "3 checks passed");
    return failed;
}
