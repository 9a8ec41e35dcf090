/* Test shim, preloaded into a tool by the end-to-end runner: when FAKECLOCK
   holds a number of seconds since 1970, the wall clock stands still there. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static int fixed(time_t *t)
{
    const char *s = getenv("FAKECLOCK");
    if (s == NULL || *s == '\0')
        return 0;
    *t = (time_t)strtoll(s, NULL, 10);
    return 1;
}

time_t time(time_t *out)
{
    time_t t;
    if (!fixed(&t)) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        t = ts.tv_sec;
    }
    if (out != NULL)
        *out = t;
    return t;
}

int clock_gettime(clockid_t id, struct timespec *ts)
{
    static int (*real)(clockid_t, struct timespec *);
    time_t t;
    if (id == CLOCK_REALTIME && fixed(&t)) {
        ts->tv_sec = t;
        ts->tv_nsec = 0;
        return 0;
    }
    if (real == NULL)
        real = (int (*)(clockid_t, struct timespec *))dlsym(RTLD_NEXT, "clock_gettime");
    return real(id, ts);
}
