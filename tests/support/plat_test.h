// Stand-ins behind the platform seam: read the screen and the transcript, inject
// PC keystrokes, set the clock and the adapter, make allocations fail. Only
// tests include this header.
#pragma once

#include <cstdint>
#include <string>

#include "plat.h"
#include "state.h"

// Puts the layer into its in-memory test state: blank screen (all bytes 0),
// cursor on the last row, colour adapter, an empty key queue that answers
// {0,0,0} when used up (like an exhausted stdin), rendering into the
// transcript string instead of stderr, stderr treated as no terminal, the
// real clock, no allocation or write faults, and every runtime module back
// to its start state (state_reset). Tests call it first.
void plat_test_reset();

// Everything rendered since the reset (what a user would see on stderr).
std::string& plat_test_transcript();

// Rendered as if stderr were a terminal (CR, BS, VT, FF become motions).
void plat_test_set_tty(bool tty);

// Switches the adapter to monochrome (mode 7) or back to colour.
void plat_test_set_mono(bool mono);

// Queues one PC keystroke for plat_key_read.
void plat_test_push_key(std::uint8_t ascii, std::uint8_t scan, std::uint8_t shift);

// Fixes the clock; plat_now answers this value until the next reset.
void plat_test_set_clock(const plat_clock& c);

// Makes the n-th next call of plat_alloc_fault answer true (n = 1: the very
// next one); 0 turns injection off. Only one fault fires.
void plat_test_fail_alloc(int n);

// Number of times plat_alloc_fault has been asked since the reset.
int plat_test_alloc_calls();

// Makes the n-th next plat_write fail as a full disk would (n = 1: the very
// next one); 0 turns injection off. Only one fault fires.
void plat_test_fail_write(int n);

// Number of plat_write calls since the reset.
int plat_test_write_calls();

// Gives output temporaries hidden names (as on a file system without
// unnamed files), or lets them be unnamed where they can be (the default).
void plat_test_named_temporaries(bool named);

// Writes the transcript to the real stderr when the process exits, so that a
// death test of a run that ends through exit() can compare all of it.
void plat_test_transcript_at_exit();
