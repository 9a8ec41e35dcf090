// Program frame: start-up, shutdown, the break hooks, the exit hook and the
// fatal exit that every tool goes through.
#include "jmp.h"

#include <cstdlib>

#include "key.h"
#include "out.h"
#include "plat.h"
#include "state.h"
#include "vid.h"

volatile std::sig_atomic_t jmp_brkflag = 0;
jmp_fn jmp_exithook = nullptr;

namespace {

std::int16_t hooks_installed = 0;

void frame_reset() {
    jmp_brkflag = 0;
    jmp_exithook = nullptr;
    jmp_unhookbrk();
}

const state_resetter frame_resetter{frame_reset};

}  // namespace

void jmp_init(void (*winstart)()) {
    plat_start();
    plat_signal_install();
    jmp_hookbrk();
    vid_init();
    if (winstart != nullptr) winstart();
}

void jmp_term() {
    jmp_unhookbrk();
    if (key_evflag != 0 && key_evterm != nullptr) key_evterm();
    // The hook is taken down before it runs: a teardown that ends in
    // jmp_fatal comes back here and must not run it a second time.
    if (jmp_exithook != nullptr) {
        const jmp_fn hook = jmp_exithook;
        jmp_exithook = nullptr;
        hook();
    }
    plat_flush();
}

void jmp_abort() {
    // Before jmp_term puts the break key's action back: an interrupt during
    // the deletions must not end the run with outputs left.
    out_abandon();
    jmp_term();
    std::exit(1);
}

void jmp_fatal(const char* message) {
    vid_putline(message);
    jmp_abort();
}

void jmp_hookbrk() {
    if (hooks_installed) return;
    hooks_installed = 1;
    jmp_brkflag = 0;
    plat_break_install(&jmp_brkflag);
}

void jmp_unhookbrk() {
    if (!hooks_installed) return;
    hooks_installed = 0;
    jmp_brkflag = 0;
    plat_break_restore();
}

std::int16_t jmp_brkhit() {
    if (jmp_brkflag == 0) return 0;
    jmp_brkflag = 0;
    return 1;
}

std::int16_t jmp_brkchk() {
    if (jmp_brkhit()) jmp_abort();
    return 0;
}

std::int16_t jmp_nop() { return 0; }

