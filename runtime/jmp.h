// Program frame: start-up, shutdown, break hooks, the exit hook and fatal exit.
#pragma once

#include <csignal>
#include <cstdint>

// Shared hook type: no arguments, 16-bit answer.
using jmp_fn = std::int16_t (*)();

// Set to 1 by the break handler (SIGINT); only jmp_brkhit clears it.
extern volatile std::sig_atomic_t jmp_brkflag;

// Run last by jmp_term, at most once in a run; the window system stores its
// root-window teardown here.
extern jmp_fn jmp_exithook;

// Break hooks and console; then winstart, when given: a tool that links the
// window classes hands over win_start, which creates the root window and
// registers its teardown as the exit hook. A tool without windows passes
// nothing and so links no window code.
void jmp_init(void (*winstart)() = nullptr);
// Break hooks restored, event source shut down, exit hook run (once).
void jmp_term();
// The end of a failed run: out_abandon (the run's outputs deleted before any
// signal action is put back), then jmp_term, then exit status 1.
[[noreturn]] void jmp_abort();
// The message as one console line, then jmp_abort.
[[noreturn]] void jmp_fatal(const char* message);

void jmp_hookbrk();
void jmp_unhookbrk();
std::int16_t jmp_brkhit();
std::int16_t jmp_brkchk();
std::int16_t jmp_nop();
