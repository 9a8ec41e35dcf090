// topicview: the console's screen shown on a terminal. The window classes
// draw into the in-memory screen only; this paints its 25 x 80 cells on
// standard output with the terminal's colours, each character as the PC
// screen shows it, and gives the terminal back as it was on every way out.
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "plat.h"
#include "tv.h"
#include "vid.h"

namespace {

// The sequences that take the terminal over and give it back.
constexpr char tv_enter[] = "\x1b[?1049h\x1b[?25l\x1b[H\x1b[2J";
constexpr char tv_leave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

std::atomic<bool> tv_taken{false};

void tv_write(const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
}

// The terminal given back (safe in a signal handler: one write).
void tv_giveback() {
    if (tv_taken.exchange(false)) tv_write(tv_leave, sizeof tv_leave - 1);
}

// A termination signal gives the terminal back, then takes the action that
// was there before (the platform's: its duties, then the end by the signal).
constexpr int tv_signals[] = {SIGTERM, SIGHUP, SIGQUIT};
struct sigaction tv_before[sizeof tv_signals / sizeof tv_signals[0]];

void tv_onsignal(int sig) {
    tv_giveback();
    for (std::size_t i = 0; i < sizeof tv_signals / sizeof tv_signals[0]; ++i) {
        if (tv_signals[i] != sig) continue;
        const struct sigaction& a = tv_before[i];
        if ((a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_IGN) return;
        if ((a.sa_flags & SA_SIGINFO) == 0 && a.sa_handler == SIG_DFL) {
            ::signal(sig, SIG_DFL);
            ::raise(sig);
            return;
        }
        if ((a.sa_flags & SA_SIGINFO) != 0) a.sa_sigaction(sig, nullptr, nullptr);
        else a.sa_handler(sig);
        return;
    }
}

// Code page 437 attribute colours in the terminal's order.
constexpr int tv_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

bool tv_isterminal() { return ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDIN_FILENO) == 1; }

void tv_termbegin() {
    static bool once = false;
    if (!once) {
        once = true;
        std::atexit(tv_giveback);
        for (std::size_t i = 0; i < sizeof tv_signals / sizeof tv_signals[0]; ++i) {
            struct sigaction a{};
            a.sa_handler = tv_onsignal;
            sigemptyset(&a.sa_mask);
            ::sigaction(tv_signals[i], &a, &tv_before[i]);
        }
    }
    tv_taken = true;
    tv_write(tv_enter, sizeof tv_enter - 1);
}

void tv_termend() { tv_giveback(); }

void tv_paint() {
    std::string out = "\x1b[H";
    int last = -1;
    for (int r = 0; r < plat_rows; ++r) {
        out += "\x1b[" + std::to_string(r + 1) + ";1H";
        for (int c = 0; c < plat_cols; ++c) {
            const std::uint8_t* cell = vid_screen + r * vid_rowbytes + c * 2;
            const int attr = cell[1];
            if (attr != last) {
                const int fg = attr & 7, bright = (attr >> 3) & 1, bg = (attr >> 4) & 7;
                out += "\x1b[0;" + std::to_string((bright != 0 ? 90 : 30) + tv_colour[fg]) + ";" +
                       std::to_string(40 + tv_colour[bg]) + "m";
                last = attr;
            }
            out += tg_hglyph(cell[0]);
        }
    }
    out += "\x1b[0m";
    tv_write(out.data(), out.size());
}
