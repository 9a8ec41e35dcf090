// The break key: SIGINT only records that it was pressed, as the PC's
// Ctrl-Break and Ctrl-C handlers did; it never ends a tool by itself.
#include <csignal>

#include <signal.h>

#include "plat.h"

namespace {

volatile std::sig_atomic_t* break_flag = nullptr;
struct sigaction saved_action;
bool installed = false;

extern "C" void on_break(int) {
    // Nothing else is safe here, and nothing else is wanted.
    if (break_flag) *break_flag = 1;
}

}  // namespace

void plat_break_install(volatile std::sig_atomic_t* flag) {
    break_flag = flag;
    if (installed) return;
    struct sigaction sa {};
    sa.sa_handler = on_break;
    sigemptyset(&sa.sa_mask);
    // Interrupted reads and waits carry on, as a key wait did on the PC.
    sa.sa_flags = SA_RESTART;
    if (::sigaction(SIGINT, &sa, &saved_action) == 0) installed = true;
}

void plat_break_note() {
    if (installed && break_flag) *break_flag = 1;
}

void plat_break_restore() {
    if (!installed) return;
    ::sigaction(SIGINT, &saved_action, nullptr);
    installed = false;
}
