// Keyboard: waits for one key and folds the PC keystroke into one 16-bit key
// code, every extended key into 0x80-0xDF. The codes are variables, so the
// translation always returns their current values.
#include "key.h"

#include "plat.h"

// Turns keystrokes into 16-bit codes and merges them with two other sources, a supply hook and an
// event source. key_get asks the supply hook first, then polls events while key_evflag is set, and
// last reads the platform keyboard and hands the keystroke to key_translate. Extended keys go
// through a constant table that points at the code variables below, so a changed variable takes
// effect at the next keystroke.
std::uint16_t key_left = 0x08;
std::uint16_t key_tab = 0x09;
std::uint16_t key_down = 0x0A;
std::uint16_t key_up = 0x0B;
std::uint16_t key_right = 0x0C;
std::uint16_t key_enter = 0x0D;
std::uint16_t key_esc = 0x1B;
// One below the first code it yields, because the table adds 1 to 10: 0x7F + 1 = 0x80. The table
// reads this variable, not key_f1.
std::uint16_t key_fbase = 0x7F;
std::uint16_t key_f1 = 0x80;
std::uint16_t key_home = 0x8A;
std::uint16_t key_end = 0x8B;
std::uint16_t key_pgup = 0x8C;
std::uint16_t key_pgdn = 0x8D;
std::uint16_t key_ins = 0x8E;
std::uint16_t key_del = 0x8F;
// Shares 0x8F with key_del without a clash, as at least 1 is added: its keys give 0x90 to 0x99,
// just below key_btab.
std::uint16_t key_sfbase = 0x8F;
std::uint16_t key_btab = 0x9A;
std::uint16_t key_cleft = 0x9B;
std::uint16_t key_cright = 0x9C;
std::uint16_t key_chome = 0x9D;
std::uint16_t key_cend = 0x9E;
std::uint16_t key_cpgup = 0x9F;
std::uint16_t key_cpgdn = 0xA0;
std::uint16_t key_cprtsc = 0xA1;
std::uint16_t key_aminus = 0xA2;
std::uint16_t key_aequal = 0xA3;
std::uint16_t key_cfbase = 0xA3;
std::uint16_t key_afbase = 0xAD;
std::uint16_t key_adbase = 0xB7;
// The letter's ASCII code is added: 'A' gives 0x81 + 0x41 = 0xC2 and 'Z' gives 0xDB, just below
// key_bksp.
std::uint16_t key_albase = 0x81;
std::uint16_t key_bksp = 0xDC;
std::uint16_t key_event = 0xDD;
std::uint16_t key_center = 0xDE;
std::uint16_t key_senter = 0xDF;

namespace {

std::int16_t no_hook3(std::int16_t, std::int16_t) { return 0; }

}  // namespace

// The default answers 0, which sends key_get on to the events and the keyboard.
jmp_fn key_supply = jmp_nop;
jmp_fn key_hook2 = jmp_nop;
key_fn3 key_hook3 = no_hook3;
std::uint16_t key_evflag = 0;
// A supply hook has to set this before it answers non-zero; key_get returns it and does not clear
// it.
std::uint16_t key_pending = 0;
std::uint16_t key_aux = 0;
jmp_fn key_evready = nullptr;
jmp_fn key_evpoll = nullptr;
jmp_fn key_evterm = nullptr;

namespace {

// One entry per scan code of an extended key: the code variable and what is
// added to it. Scan codes without an entry give 0.
struct scan_entry {
    // Null marks a scan code without an entry.
    std::uint16_t* base;
    std::uint8_t add;
};

constexpr int first_scan = 0x0F;
constexpr int last_scan = 0x84;

struct scan_table {
    scan_entry e[last_scan - first_scan + 1];
};

constexpr scan_table make_scan_table() {
    // Value-initialised, so the scan codes not set below keep a null base.
    scan_table t{};
    auto set = [&t](int scan, std::uint16_t* base, int add) {
        t.e[scan - first_scan] = {base, static_cast<std::uint8_t>(add)};
    };
    set(0x0F, &key_btab, 0);
    // Scan codes run on within a row, so the row's first code plus the position finds the key: 'W'
    // is 0x10 + 1 = 0x11.
    const char* alt_rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int alt_first[] = {0x10, 0x1E, 0x2C};
    for (int r = 0; r < 3; ++r)
        for (int i = 0; alt_rows[r][i]; ++i) set(alt_first[r] + i, &key_albase, alt_rows[r][i]);
    for (int s = 0x3B; s <= 0x44; ++s) set(s, &key_fbase, s - 0x3A);
    set(0x47, &key_home, 0);
    set(0x48, &key_up, 0);
    set(0x49, &key_pgup, 0);
    set(0x4B, &key_left, 0);
    set(0x4D, &key_right, 0);
    set(0x4F, &key_end, 0);
    set(0x50, &key_down, 0);
    set(0x51, &key_pgdn, 0);
    set(0x52, &key_ins, 0);
    set(0x53, &key_del, 0);
    for (int s = 0x54; s <= 0x5D; ++s) set(s, &key_sfbase, s - 0x53);
    for (int s = 0x5E; s <= 0x67; ++s) set(s, &key_cfbase, s - 0x5D);
    for (int s = 0x68; s <= 0x71; ++s) set(s, &key_afbase, s - 0x67);
    set(0x72, &key_cprtsc, 0);
    set(0x73, &key_cleft, 0);
    set(0x74, &key_cright, 0);
    set(0x75, &key_cend, 0);
    set(0x76, &key_cpgdn, 0);
    set(0x77, &key_chome, 0);
    for (int s = 0x78; s <= 0x81; ++s) set(s, &key_adbase, s - 0x77);
    set(0x82, &key_aminus, 0);
    set(0x83, &key_aequal, 0);
    set(0x84, &key_cpgup, 0);
    return t;
}

// Built by the compiler: nothing runs at start to fill it.
constexpr scan_table scan_codes = make_scan_table();

}  // namespace

std::uint16_t key_translate(std::uint8_t ascii, std::uint8_t scan, std::uint8_t shift) {
    if (ascii != 0) {
        if (ascii == 8 && scan == 0x0E) return key_bksp;  // Backspace, not Ctrl-H
        if (scan == 0x1C) {                               // Enter, whatever the ASCII code
            // Tested before the 0x03 bits, so it wins when both are set. With neither, the ASCII
            // code is returned as it came.
            if (shift & 0x04) return key_center;
            if (shift & 0x03) return key_senter;
        }
        return ascii;
    }
    // Must precede the lookup, since the table starts at first_scan and has no room for codes
    // outside the range.
    if (scan < first_scan || scan > last_scan) return 0;
    const scan_entry& e = scan_codes.e[scan - first_scan];
    if (e.base == nullptr) return 0;
    return static_cast<std::uint16_t>(*e.base + e.add);
}

std::uint16_t key_ready() {
    if (key_evflag != 0 && key_evready != nullptr && key_evready() != 0) return 1;
    return plat_key_ready() ? 1 : 0;
}

std::uint16_t key_get() {
    // Pending output goes out before the wait for a key.
    plat_flush();
    if (key_supply != nullptr && key_supply() != 0) return key_pending;
    if (key_evflag != 0) {
        for (;;) {
            // Events are polled before the keyboard in each round, so an event wins over a waiting
            // key. The blocking read is left until a key is there, or events would go unseen
            // meanwhile.
            if (key_evpoll != nullptr && key_evpoll() != 0) return key_event;
            if (plat_key_ready()) break;
        }
    }
    const plat_key k = plat_key_read();
    // A key without a code comes back as 0; it is not skipped.
    return key_translate(k.ascii, k.scan, plat_shift_state());
}

std::uint16_t key_wait() { return key_get(); }

void key_sethook2(jmp_fn fn) { key_hook2 = fn; }

std::int16_t key_callhook3(std::int16_t a, std::int16_t b) {
    // The hook can be replaced by null, which then answers 0 as the default does.
    if (key_hook3 == nullptr) return 0;
    return key_hook3(a, b);
}

std::uint16_t key_auxget() { return key_aux; }
