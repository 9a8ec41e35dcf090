// The seam of the Linux layer: where a stand-in can take the place of the
// real devices (the console sink, the keyboard, the clock) and where the
// allocation and write countdowns plug in. Every hook is empty in a tool, and
// the layer then uses the real device; only a test library fills them in.
// Besides the hooks, the resets that put each part of the layer back to how
// a process starts.
#pragma once

#include <string>

#include "plat.h"

struct plat_seam {
    // Console text goes here instead of stderr; the terminal test of stderr
    // is then left to the stand-in (plat_render_set_tty).
    std::string* transcript = nullptr;
    // Keystrokes come from here instead of standard input.
    bool (*key_ready)() = nullptr;
    plat_key (*key_read)() = nullptr;
    // The local time comes from here instead of the system clock.
    const plat_clock* clock = nullptr;
    // Asked before every allocation and every plat_write; true makes it fail.
    bool (*alloc_fault)() = nullptr;
    bool (*write_fault)() = nullptr;
    // Monochrome adapter (video mode 7) instead of colour.
    bool mono = false;
    // Output temporaries get hidden names, as on a file system without
    // unnamed files.
    bool named_temporaries = false;
};

extern plat_seam plat_hooks;

// The screen blank (all bytes 0), the cursor on the last row, nothing
// waiting to be rendered, stderr taken as no terminal.
void plat_screen_reset();
// No key waiting, the input not ended, no shift state.
void plat_keyboard_reset();
// Renders what the current line holds so far, as a flush would, without
// writing anything out: a test reads the transcript in the middle of a line.
void plat_render_settle();
// Renders CR and the cursor motions as a terminal would, or not.
void plat_render_set_tty(bool tty);
