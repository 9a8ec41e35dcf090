// Test reset of the window module (see win_test.h).
#include "win_internal.h"
#include "win_test.h"

void win_test_reset() {
    win_detail::objects_reset();
    win_detail::messages_reset();
    win_detail::standard_reset();
}
