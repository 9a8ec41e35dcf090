// Keyboard: waits for one key and folds the PC keystroke (ASCII code, scan
// code, shift state) into one 16-bit key code.
#pragma once

#include <cstdint>

#include "jmp.h"

// Key codes the translation returns (variables, not constants).
extern std::uint16_t key_left, key_tab, key_down, key_up, key_right, key_enter, key_esc;
extern std::uint16_t key_fbase, key_f1, key_home, key_end, key_pgup, key_pgdn, key_ins, key_del;
extern std::uint16_t key_sfbase, key_btab, key_cleft, key_cright, key_chome, key_cend;
extern std::uint16_t key_cpgup, key_cpgdn, key_cprtsc, key_aminus, key_aequal, key_cfbase;
extern std::uint16_t key_afbase, key_adbase, key_albase, key_bksp, key_event, key_center;
extern std::uint16_t key_senter;

// Extension points; no tool changes them.
using key_fn3 = std::int16_t (*)(std::int16_t, std::int16_t);
extern jmp_fn key_supply;
extern jmp_fn key_hook2;
extern key_fn3 key_hook3;
extern std::uint16_t key_evflag;
extern std::uint16_t key_pending;
extern std::uint16_t key_aux;
extern jmp_fn key_evready;
extern jmp_fn key_evpoll;
extern jmp_fn key_evterm;

std::uint16_t key_ready();
std::uint16_t key_get();
std::uint16_t key_wait();
void key_sethook2(jmp_fn fn);
std::int16_t key_callhook3(std::int16_t a, std::int16_t b);
std::uint16_t key_auxget();

// The translation alone, from one keystroke (used by key_get; tests call it).
std::uint16_t key_translate(std::uint8_t ascii, std::uint8_t scan, std::uint8_t shift);
