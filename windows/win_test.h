// Test seam of the window module: puts every module global, the root and
// standard class records and the probe window back to the state of a fresh
// program. Live windows are freed without messages. Only tests include this.
#pragma once

void win_test_reset();
