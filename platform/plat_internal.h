// Shared state between the files of the Linux layer. Not part of its
// interface: only platform/*.cpp include this.
#pragma once

#include <cstdint>
#include <string>

// True after plat_test_reset: the layer runs on its in-memory stand-ins
// (key queue, transcript, fixed clock) instead of the real descriptors.
extern bool plat_testing;

// Per-file parts of plat_test_reset.
void plat_screen_test_reset();
void plat_keyboard_test_reset();
void plat_clock_test_reset();
void plat_memory_test_reset();

// Exit-path duties of the keyboard: put the terminal back if a key wait
// is in progress. Safe to call more than once.
void plat_keyboard_atexit();

// Whether stderr is a terminal (decided once at start, or by the test seam).
bool plat_render_is_tty();
void plat_render_set_tty(bool tty);

// The code page 437 glyph of a byte as UTF-8 (NUL shows as a blank).
const std::string& plat_cp437_utf8(std::uint8_t byte);
// The byte whose glyph is this code point, searched among 0x80-0xFF only
// (the characters a keyboard can type beyond ASCII); 0 when there is none.
std::uint8_t plat_cp437_from_unicode(std::uint32_t code_point);
