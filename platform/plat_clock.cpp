// Local date and time of day. The time comes from the C library's time(), so
// that a preloaded test shim can stand the clock still; tests inside the
// process fix it through the seam instead.
#include <ctime>

#include "plat.h"
#include "plat_internal.h"
#include "plat_test.h"

namespace {

bool fixed = false;
plat_clock fixed_value{};

}  // namespace

plat_clock plat_now() {
    if (fixed) return fixed_value;
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    if (::localtime_r(&t, &tm) == nullptr) return plat_clock{1970, 1, 1, 0, 0};
    return plat_clock{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min};
}

void plat_clock_test_reset() {
    fixed = false;
    fixed_value = plat_clock{};
}

void plat_test_set_clock(const plat_clock& c) {
    fixed = true;
    fixed_value = c;
}
