// Shared state between the files of the Linux layer. Not part of its
// interface: only platform/*.cpp include this.
#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "plat.h"

// Exit-path duties of the keyboard: put the terminal back if a key wait
// is in progress. Safe to call more than once.
void plat_keyboard_atexit();
// The same from a signal handler: only puts the terminal mode back (no
// handler changes, nothing that is unsafe in a handler).
void plat_keyboard_signal_restore();

// Exit-path duties of the screen shown on the terminal (plat_show.cpp):
// give the terminal back if it is taken over. The signal form only writes
// the sequence that gives it back.
void plat_show_atexit();
void plat_show_signal_restore();
// From the handler of a stop and of the continue after it: the stop gives
// the terminal back (if it is taken over), the continue takes it over again
// and writes the last picture painted. Only write prepared bytes.
void plat_show_signal_stop();
void plat_show_signal_continue();

// Writes all n bytes to the descriptor: a short or interrupted write is
// carried on, a full pipe or terminal is waited on (a second at a time);
// any other failure gives up, as does a wait that runs out (there is
// nowhere to tell). Safe in a signal handler.
void plat_write_all(int fd, const char* p, std::size_t n);

// The byte whose glyph is this code point, searched among 0x80-0xFF only
// (the characters a keyboard can type beyond ASCII); 0 when there is none.
std::uint8_t plat_cp437_from_unicode(std::uint32_t code_point);

// Whether the bytes read so far are the start of a longer key, so that the
// reader waits a little for the rest.
bool plat_term_incomplete(const std::uint8_t* bytes, std::size_t n);

// Opens path (already resolved) with these open flags, as plat_open opens a
// file; an interrupted open is tried again. A directory is never opened as a
// file: it is closed again, with errno EISDIR. The handle, or -1; st tells
// what was opened.
int plat_open_flags(const std::string& path, int flags, struct stat& st);

// Takes a signal over only while it has its default action: a signal that
// the caller ignores (nohup) or handles stays so. mask: the signals held
// back while the handler runs. Where a stray arrival of the signal would
// matter, the caller holds it back around this call, which puts the
// handler in before it learns what it replaced.
void plat_take_over(int sig, void (*handler)(int), const sigset_t& mask);
// A handler that does nothing: the signal only interrupts, and the call it
// interrupts fails (a write to a gone pipe, a write past the size limit).
extern "C" void plat_nop_handler(int);
