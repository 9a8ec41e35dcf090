// The keyboard of the Linux layer: PC keystrokes (ASCII code, scan code,
// shift state) read from standard input.
//
// On a terminal the wait switches it to non-canonical, no-echo mode and back,
// and the bytes a terminal sends for one key become one PC keystroke (the
// translation is in plat_termkeys.cpp). The interrupt key is a keystroke
// during the wait (Ctrl-C, as the PC's keyboard delivered it), so that it
// ends a wait like any key; outside a wait it stays the break key. Anything
// else (pipe, file, /dev/null) gives one keystroke per line, as Unix prompts
// read their answers: the line's first byte, the rest of the line dropped.
// Once the input has ended every read answers {0,0,0} at once, so a tool
// never blocks on an input that is over.
//
// Input is read one byte at a time from the descriptor: a child process or
// the next prompt shares standard input and must find the rest untouched.
#include <cerrno>
#include <csignal>
#include <optional>

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_seam.h"
#include "plat_signals.h"

namespace {

constexpr plat_key unknown_key{0, 0, 0};

// ---- state -----------------------------------------------------------------

std::uint8_t last_shift = 0;
bool input_ended = false;

// How long the rest of an escape sequence may take before a lone ESC is
// taken for the Esc key.
constexpr int sequence_timeout_ms = 100;
constexpr std::size_t longest_sequence = 32;

// Bytes read from the descriptor but not yet used: the tail of a sequence
// that was more than one key, or the byte read to see whether a key waits.
// Never more than one sequence. Kept last byte first, so that the next one
// to use is the top.
struct unread_bytes {
    std::uint8_t held[longest_sequence] = {};
    std::size_t count = 0;

    bool empty() const { return count == 0; }
    void push(std::uint8_t b) {
        if (count < longest_sequence) held[count++] = b;
    }
    std::uint8_t pop() { return held[--count]; }
    void clear() { count = 0; }
};
unread_bytes unread;

// ---- terminal mode for the wait ----------------------------------------------

struct termios saved_mode;
struct termios wait_mode;
volatile std::sig_atomic_t in_wait = 0;
// The terminal's interrupt character, taken as a key during the wait; -1
// when the terminal has none.
int interrupt_char = -1;
// The keystroke of Ctrl-C: ASCII 3 on the C key, with Ctrl held.
constexpr plat_key ctrl_c_key{3, 0x2E, 0x04};

// Signals that would end or stop the process during a wait with their
// default action: the handler puts the terminal back first.
constexpr int guarded_signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT};
// The guards of a wait, which put the actions they replaced back when they
// go; only a signal with its default action is guarded.
std::optional<plat_sigactions> guards;
struct sigaction guard_action;

extern "C" void on_guarded_signal(int sig) {
    const int saved_errno = errno;
    if (sig == SIGCONT) {
        // Back from a stop: the wait goes on in its own mode, on the
        // viewer's screen again if the stop gave that back.
        if (in_wait) {
            ::tcsetattr(0, TCSANOW, &wait_mode);
            ::sigaction(SIGTSTP, &guard_action, nullptr);
        }
        plat_show_signal_continue();
        errno = saved_errno;
        return;
    }
    // A stop gives the whole terminal back, the viewer's screen included.
    if (sig == SIGTSTP) plat_show_signal_stop();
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
    guards.emplace();
    for (const int sig : guarded_signals) guards->set_if(sig, SIG_DFL, on_guarded_signal, SA_RESTART);
}

void remove_guards() { guards.reset(); }

// Puts the terminal into the wait's mode; false when stdin is no terminal.
bool enter_wait() {
    if (::tcgetattr(0, &saved_mode) != 0) return false;
    wait_mode = saved_mode;
    wait_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    wait_mode.c_cc[VMIN] = 1;
    wait_mode.c_cc[VTIME] = 0;
    // The interrupt key reaches the wait as its byte instead of as SIGINT;
    // the quit and suspend keys keep their meaning.
    const cc_t intr = saved_mode.c_cc[VINTR];
    interrupt_char = ((saved_mode.c_lflag & ISIG) != 0 && intr != _POSIX_VDISABLE) ? intr : -1;
    wait_mode.c_cc[VINTR] = _POSIX_VDISABLE;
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
        *b = unread.pop();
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
    if (interrupt_char >= 0 && buf[0] == interrupt_char) return ctrl_c_key;
    n = 1;
    while (n < longest_sequence && plat_term_incomplete(buf, n)) {
        if (!byte_arrives(sequence_timeout_ms)) break;
        if (read_byte(&buf[n]) == 0) break;
        ++n;
    }
    plat_key k;
    const std::size_t used = plat_term_translate(buf, n, &k);
    for (std::size_t i = n; i > used; --i) unread.push(buf[i - 1]);
    return k;
}

// One line is one key: its first byte (an empty line is Enter, as its LF
// is), and the rest of the line, its LF included, is read and dropped. The
// bytes after the line stay unread for the next wait or a child process.
// Called only while the input has not ended or bytes are still held.
plat_key read_stream_key() {
    std::uint8_t b;
    if (read_byte(&b) == 0) {
        input_ended = true;
        return unknown_key;
    }
    plat_key k;
    plat_term_translate(&b, 1, &k);
    for (std::uint8_t rest = b; rest != '\n';) {
        if (read_byte(&rest) == 0) {
            input_ended = true;
            break;
        }
    }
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
    unread.push(b);  // nothing else is held here
    return true;
}

}  // namespace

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
        // A terminal takes the wait's mode before the prompt shows, so that
        // an interrupt key pressed as soon as it appears is a key too.
        const bool ended = input_ended && unread.empty();
        const bool terminal = !ended && ::isatty(0) == 1 && enter_wait();
        plat_flush();
        if (ended) {
            k = unknown_key;
        } else if (terminal) {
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

void plat_keyboard_signal_restore() {
    if (in_wait) ::tcsetattr(0, TCSANOW, &saved_mode);
}

void plat_keyboard_reset() {
    last_shift = 0;
    input_ended = false;
    unread.clear();
}
