// The keys a terminal sends, as PC keystrokes: escape sequences of the
// cursor, editing and function keys (with their modifier parameters), ESC +
// letter for Alt, UTF-8 for a character beyond ASCII, and every ASCII byte
// with the scan code and shift state of the PC key that types it. Pure
// translation: the terminal itself is handled in plat_keyboard.cpp.
#include <cstddef>
#include <cstdint>

#include "plat.h"
#include "plat_internal.h"

namespace {

// ---- PC key layout ---------------------------------------------------------

constexpr std::uint8_t sh_shift = 0x02;  // reported as the left Shift key
constexpr std::uint8_t sh_ctrl = 0x04;
constexpr std::uint8_t sh_alt = 0x08;

struct ascii_entry {
    std::uint8_t scan;
    std::uint8_t shift;
};

// The key (US layout) that types each ASCII character, with the shift keys
// it needs.
constexpr auto ascii_keys = [] {
    struct table {
        ascii_entry e[128];
    } t{};
    auto row = [&t](const char* plain, const char* shifted, std::uint8_t first) {
        for (int i = 0; plain[i]; ++i) {
            const auto scan = static_cast<std::uint8_t>(first + i);
            t.e[static_cast<unsigned char>(plain[i])] = {scan, 0};
            t.e[static_cast<unsigned char>(shifted[i])] = {scan, sh_shift};
        }
    };
    row("1234567890-=", "!@#$%^&*()_+", 0x02);
    row("qwertyuiop[]", "QWERTYUIOP{}", 0x10);
    row("asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E);
    row("\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B);
    t.e[0x20] = {0x39, 0};
    // Ctrl with a letter types the control character on the letter's key.
    for (int c = 1; c <= 26; ++c) t.e[c] = {t.e['a' + c - 1].scan, sh_ctrl};
    t.e[0] = {0x03, sh_ctrl};      // Ctrl-2
    t.e[0x1C] = {0x2B, sh_ctrl};   // Ctrl-backslash
    t.e[0x1D] = {0x1B, sh_ctrl};   // Ctrl-]
    t.e[0x1E] = {0x07, sh_ctrl};   // Ctrl-6
    t.e[0x1F] = {0x0C, sh_ctrl};   // Ctrl-minus
    t.e[0x08] = {0x0E, 0};         // Backspace
    t.e[0x09] = {0x0F, 0};         // Tab
    t.e[0x0A] = {0x1C, 0};         // Enter
    t.e[0x0D] = {0x1C, 0};
    t.e[0x1B] = {0x01, 0};         // Esc
    t.e[0x7F] = {0x0E, 0};
    return t;
}();

// Cursor, editing and function keys: their PC scan codes plain, with Shift,
// with Ctrl and with Alt (the enhanced keyboard's codes beyond 0x84 included,
// which the key translation does not know).
enum term_key {
    tk_none, tk_home, tk_up, tk_pgup, tk_left, tk_right, tk_end, tk_down, tk_pgdn,
    tk_ins, tk_del, tk_f1, tk_f2, tk_f3, tk_f4, tk_f5, tk_f6, tk_f7, tk_f8, tk_f9,
    tk_f10, tk_f11, tk_f12,
};

struct ext_entry {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr ext_entry ext_keys[] = {
    {0, 0, 0, 0},              // tk_none
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},
    {0x3D, 0x56, 0x60, 0x6A},
    {0x3E, 0x57, 0x61, 0x6B},
    {0x3F, 0x58, 0x62, 0x6C},
    {0x40, 0x59, 0x63, 0x6D},
    {0x41, 0x5A, 0x64, 0x6E},
    {0x42, 0x5B, 0x65, 0x6F},
    {0x43, 0x5C, 0x66, 0x70},
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
};

// xterm modifier parameter (1 + Shift 1 + Alt 2 + Ctrl 4) as a shift state.
std::uint8_t modifier_shift(long param) {
    if (param < 2) return 0;
    const long m = param - 1;
    std::uint8_t s = 0;
    if (m & 1) s |= sh_shift;
    if (m & 2) s |= sh_alt;
    if (m & 4) s |= sh_ctrl;
    return s;
}

// The PC keeps Alt over Ctrl over Shift when it picks the scan code.
plat_key ext_key(term_key k, std::uint8_t shift) {
    const ext_entry& e = ext_keys[k];
    std::uint8_t scan = e.plain;
    if (shift & sh_alt) scan = e.alt;
    else if (shift & sh_ctrl) scan = e.ctrl;
    else if (shift & sh_shift) scan = e.shift;
    return plat_key{0, scan, shift};
}

term_key tilde_key(long p) {
    switch (p) {
    case 1: case 7: return tk_home;
    case 2: return tk_ins;
    case 3: return tk_del;
    case 4: case 8: return tk_end;
    case 5: return tk_pgup;
    case 6: return tk_pgdn;
    case 11: return tk_f1;
    case 12: return tk_f2;
    case 13: return tk_f3;
    case 14: return tk_f4;
    case 15: return tk_f5;
    case 17: return tk_f6;
    case 18: return tk_f7;
    case 19: return tk_f8;
    case 20: return tk_f9;
    case 21: return tk_f10;
    case 23: return tk_f11;
    case 24: return tk_f12;
    default: return tk_none;
    }
}

term_key letter_key(std::uint8_t f) {
    switch (f) {
    case 'A': return tk_up;
    case 'B': return tk_down;
    case 'C': return tk_right;
    case 'D': return tk_left;
    case 'H': return tk_home;
    case 'F': return tk_end;
    case 'P': return tk_f1;
    case 'Q': return tk_f2;
    case 'R': return tk_f3;
    case 'S': return tk_f4;
    default: return tk_none;
    }
}

bool is_param(std::uint8_t c) { return c >= 0x20 && c <= 0x3F; }
bool is_final(std::uint8_t c) { return c >= 0x40 && c <= 0x7E; }
bool is_continuation(std::uint8_t c) { return (c & 0xC0) == 0x80; }

std::size_t utf8_length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

constexpr plat_key unknown_key{0, 0, 0};

// ESC [ ... or ESC O ...: b[0] is ESC, n >= 2.
std::size_t translate_sequence(const std::uint8_t* b, std::size_t n, plat_key* out) {
    const bool csi = b[1] == '[';
    std::size_t i = 2;
    // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
    if (csi && n > 2 && b[2] == '[') {
        if (n < 4) {
            *out = unknown_key;
            return n;
        }
        *out = (b[3] >= 'A' && b[3] <= 'E') ? ext_key(static_cast<term_key>(tk_f1 + (b[3] - 'A')), 0)
                                           : unknown_key;
        return 4;
    }
    long params[2] = {0, 0};
    int count = 0;
    for (; i < n && is_param(b[i]); ++i) {
        const std::uint8_t c = b[i];
        if (c >= '0' && c <= '9') {
            if (count < 2 && params[count] < 100000) params[count] = params[count] * 10 + (c - '0');
        } else if (c == ';') {
            ++count;
        }
    }
    if (i >= n) {  // the terminal never finished it
        *out = unknown_key;
        return n;
    }
    if (!is_final(b[i])) {  // broken off by a byte that cannot end it
        *out = unknown_key;
        return i;
    }
    const std::uint8_t final = b[i];
    const std::size_t used = i + 1;
    const std::uint8_t shift = modifier_shift(params[1]);
    if (csi && final == '~') {
        const term_key k = tilde_key(params[0]);
        *out = k == tk_none ? unknown_key : ext_key(k, shift);
    } else if (csi && final == 'Z') {
        *out = plat_key{0, 0x0F, static_cast<std::uint8_t>(shift | sh_shift)};  // Shift-Tab
    } else if (!csi && final == 'M') {
        *out = plat_key{13, 0x1C, shift};  // keypad Enter
    } else {
        const term_key k = letter_key(final);
        *out = k == tk_none ? unknown_key : ext_key(k, shift);
    }
    return used;
}

// ESC followed by a character: that key with Alt held.
plat_key alt_key(std::uint8_t c) {
    if (c < 0x80) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) return plat_key{0, ascii_keys.e[c].scan, static_cast<std::uint8_t>(sh_alt | ascii_keys.e[c].shift)};
        if (c >= '1' && c <= '9') return plat_key{0, static_cast<std::uint8_t>(0x77 + (c - '0')), sh_alt};
        if (c == '0') return plat_key{0, 0x81, sh_alt};
        if (c == '-') return plat_key{0, 0x82, sh_alt};
        if (c == '=') return plat_key{0, 0x83, sh_alt};
    }
    return plat_key{0, 0, sh_alt};
}

std::size_t translate_utf8(const std::uint8_t* b, std::size_t n, plat_key* out) {
    const std::size_t len = utf8_length(b[0]);
    bool whole = len > 1 && n >= len;
    for (std::size_t i = 1; whole && i < len; ++i) whole = is_continuation(b[i]);
    if (!whole) {
        *out = plat_key{b[0], 0, 0};
        return 1;
    }
    std::uint32_t cp = b[0] & (0xFF >> (len + 1));
    for (std::size_t i = 1; i < len; ++i) cp = (cp << 6) | (b[i] & 0x3F);
    const std::uint8_t ch = plat_cp437_from_unicode(cp);
    *out = ch ? plat_key{ch, 0, 0} : unknown_key;
    return len;
}

// Whether the bytes so far are the start of a longer key (the reader then
// waits a little for the rest).
bool needs_more(const std::uint8_t* b, std::size_t n) {
    if (n == 0) return true;
    if (b[0] == 0x1B) {
        if (n == 1) return true;
        if (b[1] != '[' && b[1] != 'O') return false;
        if (n == 2) return true;
        if (b[1] == '[' && b[2] == '[') return n < 4;
        for (std::size_t i = 2; i < n; ++i)
            if (!is_param(b[i])) return false;
        return true;
    }
    const std::size_t len = utf8_length(b[0]);
    if (len > 1 && n < len) {
        for (std::size_t i = 1; i < n; ++i)
            if (!is_continuation(b[i])) return false;
        return true;
    }
    return false;
}

}  // namespace

std::size_t plat_term_translate(const std::uint8_t* bytes, std::size_t n, plat_key* out) {
    plat_key k = unknown_key;
    std::size_t used = 0;
    if (bytes != nullptr && n > 0) {
        const std::uint8_t c = bytes[0];
        used = 1;
        if (c == 0x1B) {
            if (n == 1) k = plat_key{0x1B, 0x01, 0};
            else if (bytes[1] == '[' || bytes[1] == 'O') used = translate_sequence(bytes, n, &k);
            else {
                k = alt_key(bytes[1]);
                used = 2;
            }
        } else if (c == 0x7F || c == 0x08) {
            k = plat_key{8, 0x0E, 0};
        } else if (c == '\r' || c == '\n') {
            k = plat_key{13, 0x1C, 0};
        } else if (c >= 0x80) {
            used = translate_utf8(bytes, n, &k);
        } else {
            k = plat_key{c, ascii_keys.e[c].scan, ascii_keys.e[c].shift};
        }
    }
    if (out) *out = k;
    return used;
}

bool plat_term_incomplete(const std::uint8_t* bytes, std::size_t n) { return needs_more(bytes, n); }
