// Program frame: start-up, shutdown, the break hooks, the exit hook and the
// fatal exit that every tool goes through.
#include "jmp.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "key.h"
#include "plat.h"
#include "vid.h"

volatile std::sig_atomic_t jmp_brkflag = 0;
jmp_fn jmp_exithook = nullptr;

namespace {

std::int16_t hooks_installed = 0;

// The outputs this run created and has not kept yet, in creation order.
std::vector<std::string> pending_outputs;

}  // namespace

void jmp_init() {
    plat_start();
    jmp_hookbrk();
    vid_init();
    jmp_winstart();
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
    jmp_term();
    jmp_outdelete();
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

void jmp_ignore(const void* p) { (void)p; }

void jmp_outadd(const char* name) {
    // A few short names per run: this is not an allocation a tool reports,
    // so it takes no part in the fault countdown.
    pending_outputs.emplace_back(name);
}

void jmp_outkeep(const char* name) {
    const auto it = std::find(pending_outputs.begin(), pending_outputs.end(), name);
    if (it != pending_outputs.end()) pending_outputs.erase(it);
}

void jmp_outdelete() {
    for (const std::string& name : pending_outputs) plat_unlink(name.c_str());
    pending_outputs.clear();
}

bool jmp_allocfault() { return plat_alloc_fault(); }
