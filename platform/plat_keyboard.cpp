// The keyboard of the Linux layer: PC keystrokes (ASCII code, scan code,
// shift state) read from standard input.
//
// On a terminal the wait switches it to non-canonical, no-echo mode and back;
// the bytes a terminal sends for one key (escape sequences of the cursor,
// editing and function keys, ESC + letter for Alt, UTF-8 for a character
// beyond ASCII) become one PC keystroke. Anything else (pipe, file,
// /dev/null) gives one keystroke per byte, and once it has ended every read
// answers {0,0,0} at once, so a tool never blocks on an input that is over.
//
// Input is read one byte at a time from the descriptor: a child process or
// the next prompt shares standard input and must find the rest untouched.
#include <cerrno>
#include <csignal>
#include <deque>

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_seam.h"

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

// ---- state -----------------------------------------------------------------

std::uint8_t last_shift = 0;
bool input_ended = false;
std::deque<std::uint8_t> unread;  // read from the descriptor, not yet used

// How long the rest of an escape sequence may take before a lone ESC is
// taken for the Esc key.
constexpr int sequence_timeout_ms = 100;
constexpr std::size_t longest_sequence = 32;

// ---- terminal mode for the wait ----------------------------------------------

struct termios saved_mode;
struct termios wait_mode;
volatile std::sig_atomic_t in_wait = 0;

// Signals that would end or stop the process during a wait with their
// default action: the handler puts the terminal back first.
constexpr int guarded_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};
constexpr int guarded_count = sizeof guarded_signals / sizeof guarded_signals[0];
struct sigaction previous[guarded_count];
bool replaced[guarded_count];
struct sigaction guard_action;

extern "C" void on_guarded_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGCONT) {
        // Back from a stop: the wait goes on in its own mode.
        if (in_wait) {
            ::tcsetattr(0, TCSANOW, &wait_mode);
            ::sigaction(SIGTSTP, &guard_action, nullptr);
        }
        errno = saved_errno;
        return;
    }
    if (in_wait) ::tcsetattr(0, TCSANOW, &saved_mode);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    ::raise(sig);  // delivered with the default action once this returns
    errno = saved_errno;
}

void install_guards() {
    guard_action = {};
    guard_action.sa_handler = on_guarded_signal;
    sigemptyset(&guard_action.sa_mask);
    guard_action.sa_flags = SA_RESTART;
    for (int i = 0; i < guarded_count; ++i) {
        replaced[i] = false;
        if (::sigaction(guarded_signals[i], nullptr, &previous[i]) != 0) continue;
        if (previous[i].sa_handler != SIG_DFL || (previous[i].sa_flags & SA_SIGINFO)) continue;
        if (::sigaction(guarded_signals[i], &guard_action, nullptr) == 0) replaced[i] = true;
    }
}

void remove_guards() {
    for (int i = 0; i < guarded_count; ++i)
        if (replaced[i]) ::sigaction(guarded_signals[i], &previous[i], nullptr);
}

// Puts the terminal into the wait's mode; false when stdin is no terminal.
bool enter_wait() {
    if (::tcgetattr(0, &saved_mode) != 0) return false;
    wait_mode = saved_mode;
    wait_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    wait_mode.c_cc[VMIN] = 1;
    wait_mode.c_cc[VTIME] = 0;
    install_guards();
    in_wait = 1;
    if (::tcsetattr(0, TCSANOW, &wait_mode) != 0) {
        in_wait = 0;
        remove_guards();
        return false;
    }
    return true;
}

void leave_wait() {
    if (!in_wait) return;
    ::tcsetattr(0, TCSANOW, &saved_mode);
    in_wait = 0;
    remove_guards();
}

// ---- reading ---------------------------------------------------------------------

// One byte from stdin: 1 read, 0 the input has ended (or failed).
int read_byte(std::uint8_t* b) {
    if (!unread.empty()) {
        *b = unread.front();
        unread.pop_front();
        return 1;
    }
    for (;;) {
        const ssize_t r = ::read(0, b, 1);
        if (r == 1) return 1;
        if (r == 0) return 0;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd p{0, POLLIN, 0};
            ::poll(&p, 1, -1);
            continue;
        }
        return 0;
    }
}

bool byte_arrives(int timeout_ms) {
    if (!unread.empty()) return true;
    pollfd p{0, POLLIN, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeout_ms);
        if (r > 0) return (p.revents & (POLLIN | POLLHUP)) != 0;
        if (r == 0 || errno != EINTR) return false;
    }
}

plat_key read_terminal_key() {
    std::uint8_t buf[longest_sequence];
    std::size_t n = 0;
    if (read_byte(&buf[0]) == 0) {
        input_ended = true;
        return unknown_key;
    }
    n = 1;
    while (n < longest_sequence && needs_more(buf, n)) {
        if (!byte_arrives(sequence_timeout_ms)) break;
        if (read_byte(&buf[n]) == 0) break;
        ++n;
    }
    plat_key k;
    const std::size_t used = plat_term_translate(buf, n, &k);
    for (std::size_t i = n; i > used; --i) unread.push_front(buf[i - 1]);
    return k;
}

plat_key read_stream_key() {
    std::uint8_t b;
    if ((input_ended && unread.empty()) || read_byte(&b) == 0) {
        input_ended = true;
        return unknown_key;
    }
    plat_key k;
    plat_term_translate(&b, 1, &k);
    return k;
}

bool stream_ready() {
    if (!unread.empty()) return true;
    if (input_ended) return false;
    int count = 0;
    if (::ioctl(0, FIONREAD, &count) == 0) return count > 0;
    // No byte count for this kind of input: look, and keep what was read.
    if (!byte_arrives(0)) return false;
    std::uint8_t b;
    if (read_byte(&b) == 0) {
        input_ended = true;
        return false;
    }
    unread.push_back(b);
    return true;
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

bool plat_key_ready() {
    if (plat_hooks.key_ready != nullptr) return plat_hooks.key_ready();
    if (!unread.empty()) return true;
    if (input_ended) return false;
    if (::isatty(0) != 1) return stream_ready();
    // A terminal in its normal mode holds keys back until a line ends.
    if (!enter_wait()) return stream_ready();
    const bool ready = byte_arrives(0);
    leave_wait();
    return ready;
}

plat_key plat_key_read() {
    plat_key k;
    if (plat_hooks.key_read != nullptr) {
        k = plat_hooks.key_read();
    } else {
        plat_flush();
        if (input_ended && unread.empty()) {
            k = unknown_key;
        } else if (::isatty(0) == 1 && enter_wait()) {
            k = read_terminal_key();
            leave_wait();
        } else {
            k = read_stream_key();
        }
    }
    last_shift = k.shift;
    return k;
}

std::uint8_t plat_shift_state() { return last_shift; }

void plat_keyboard_atexit() { leave_wait(); }

void plat_keyboard_reset() {
    last_shift = 0;
    input_ended = false;
    unread.clear();
}
