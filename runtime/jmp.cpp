// Program frame: start-up, shutdown, the break hooks, the exit hook and the
// fatal exit that every tool goes through.
#include "jmp.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "key.h"
#include "out.h"
#include "plat.h"
#include "vid.h"

volatile std::sig_atomic_t jmp_brkflag = 0;
jmp_fn jmp_exithook = nullptr;

namespace {

std::int16_t hooks_installed = 0;

// The registered resets, in the order of registration. Both are set before
// any constructor runs.
constinit const jmp_resetter* first_resetter = nullptr;
constinit const jmp_resetter** resetter_end = &first_resetter;

void frame_reset() {
    jmp_brkflag = 0;
    jmp_exithook = nullptr;
    jmp_unhookbrk();
}

const jmp_resetter frame_resetter{frame_reset};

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

void jmp_ignore(const void* p) { (void)p; }

bool jmp_allocfault() { return plat_alloc_fault(); }

// The package and version come from the build (the project's own version).
#ifndef JMP_PACKAGE
#define JMP_PACKAGE "pctools"
#endif
#ifndef JMP_VERSION
#define JMP_VERSION "0"
#endif

namespace {

// Writes text to standard output; false when it did not all go out.
bool jmp_outtext(const char* text) {
    const std::size_t n = std::strlen(text);
    return plat_write(1, text, n) == static_cast<long>(n);
}

}  // namespace

void jmp_stdargs(int argc, char** argv, const jmp_about& about) {
    if (argc != 2) return;
    const bool help = std::strcmp(argv[1], "--help") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0) return;
    // Only the descriptors and the broken-pipe rule of the platform start:
    // the console, the keys and the window system stay untouched.
    plat_start();
    bool ok = true;
    const auto put = [&ok](const char* text) { ok = ok && jmp_outtext(text); };
    if (help) {
        for (const char* line : about.usage) { put(line); put("\n"); }
        put("\nOptions:\n");
        for (const char* line : about.options) { put(line); put("\n"); }
        put("  --help               show this help and exit\n");
        put("  --version            show the version and exit\n");
        put("\nManual pages: man 1 ");
        put(about.name);
        if (about.format_page != nullptr) {
            put(", man 5 ");
            put(about.format_page);
        }
        put("\n");
    } else {
        put(about.name);
        put(" (" JMP_PACKAGE ") " JMP_VERSION "\n");
        if (about.banner != nullptr) { put(about.banner); put("\n"); }
        put("Copyright (c) 2026 The pctools developers. License: MIT; there is no warranty.\n");
    }
    if (!ok) {
        static const char message[] = "? Error writing output\n";
        plat_write(2, message, sizeof message - 1);
        std::exit(1);
    }
    std::exit(0);
}

std::vector<char*> jmp_positional(int argc, char** argv, int first) {
    std::vector<char*> v;
    v.push_back(argv[0]);
    for (int i = first; i < argc; ++i) v.push_back(argv[i]);
    v.push_back(nullptr);
    return v;
}

jmp_resetter::jmp_resetter(void (*reset)()) : reset_(reset) {
    *resetter_end = this;
    resetter_end = &next_;
}

void jmp_reset() {
    for (const jmp_resetter* r = first_resetter; r != nullptr; r = r->next_) r->reset_();
}
