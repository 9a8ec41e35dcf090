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

// Break hooks, console, then the window system where the tool links it.
void jmp_init();
// Break hooks restored, event source shut down, exit hook run (once).
void jmp_term();
// jmp_term, then exit status 1.
[[noreturn]] void jmp_abort();
// The message as one console line, then jmp_abort.
[[noreturn]] void jmp_fatal(const char* message);

void jmp_hookbrk();
void jmp_unhookbrk();
std::int16_t jmp_brkhit();
std::int16_t jmp_brkchk();
std::int16_t jmp_nop();
void jmp_ignore(const void* p);

// The window system start, called by jmp_init after the console. Every tool
// links exactly one definition: the window library's (windows_start) or the
// empty one of the runtime (runtime_nowin), so a tool without windows links
// no window code.
void jmp_winstart();
