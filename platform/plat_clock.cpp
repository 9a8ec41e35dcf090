// Local date and time of day. The time comes from the C library's time(), so
// that a preloaded shim can stand the clock still; a stand-in inside the
// process fixes it through the seam instead.
#include <ctime>

#include "plat.h"
#include "plat_seam.h"

plat_clock plat_now() {
    if (plat_hooks.clock != nullptr) return *plat_hooks.clock;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr) return plat_clock{1970, 1, 1, 0, 0};
    return plat_clock{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}
