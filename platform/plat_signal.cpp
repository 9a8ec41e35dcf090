// Termination signals, and what they must not leave behind.
//
// A run that is ended from outside (kill, a closed terminal, Ctrl-\) still
// ends by that signal, so that whoever started it sees what happened; but
// first the running child's process group is ended, the termination duty
// deletes what the run must not leave, and the terminal is put back if a key
// wait had changed its mode or a viewer had taken it over. What the duty reads only changes while the
// termination signals are held back, so the handler never finds it half
// changed.
//
// A write beyond the file size limit (ulimit -f) must fail like a full disk
// instead of killing the tool without a word: SIGXFSZ is caught by a handler
// that does nothing, so the write answers EFBIG. A handler rather than
// SIG_IGN, so that a program started from a tool gets the default back.
#include <csignal>

#include <signal.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"

namespace {

// SIGINT among them: it is the break key while the break hooks are in, and
// ends the tool like the others wherever it would end it (before the hooks
// are in and after they are out).
constexpr int termination_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

bool installed = false;

// The running child's process group, or 0.
volatile std::sig_atomic_t child_group = 0;

void (*volatile duty)() = nullptr;

int hold_depth = 0;
sigset_t hold_saved;

sigset_t termination_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : termination_signals) sigaddset(&set, sig);
    return set;
}

extern "C" void on_termination(int sig) {
    // Only calls that are safe in a handler: kill, unlink (inside the duty),
    // tcsetattr (inside the keyboard's restore), sigaction, sigprocmask,
    // raise.
    if (child_group > 0) ::kill(-child_group, SIGKILL);
    if (void (*const d)() = duty) d();
    plat_keyboard_signal_restore();
    plat_show_signal_restore();

    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    sigset_t self;
    sigemptyset(&self);
    sigaddset(&self, sig);
    ::sigprocmask(SIG_UNBLOCK, &self, nullptr);
    ::raise(sig);  // the default action: the process ends by this signal
}

}  // namespace

extern "C" void plat_nop_handler(int) {}

void plat_take_over(int sig, void (*handler)(int), const sigset_t& mask) {
    // The handler goes in and the action it replaced comes back in one call;
    // an action that was not the default one is put back at once. Callers
    // hold the signal back meanwhile, so that it never meets the handler
    // while it is there by mistake.
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_mask = mask;
    sa.sa_flags = SA_RESTART;
    struct sigaction old {};
    if (::sigaction(sig, &sa, &old) != 0) return;
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) ::sigaction(sig, &old, nullptr);
}

void plat_signal_install() {
    if (installed) return;
    installed = true;
    // While one termination signal is being handled the others wait: the
    // process ends by the first one.
    const sigset_t set = termination_set();
    sigset_t held = set, saved;
    sigaddset(&held, SIGXFSZ);
    ::sigprocmask(SIG_BLOCK, &held, &saved);
    for (const int sig : termination_signals) plat_take_over(sig, on_termination, set);
    sigset_t none;
    sigemptyset(&none);
    plat_take_over(SIGXFSZ, plat_nop_handler, none);
    ::sigprocmask(SIG_SETMASK, &saved, nullptr);
}

void plat_termination_duty(void (*d)()) {
    plat_hold_signals();
    duty = d;
    plat_release_signals();
}

void plat_hold_signals() {
    if (hold_depth++ > 0) return;
    const sigset_t set = termination_set();
    ::sigprocmask(SIG_BLOCK, &set, &hold_saved);
}

void plat_release_signals() {
    if (hold_depth == 0 || --hold_depth > 0) return;
    ::sigprocmask(SIG_SETMASK, &hold_saved, nullptr);
}

void plat_child_group(int group) { child_group = group > 0 ? group : 0; }

int plat_unlink_exact(const char* path) {
    if (path == nullptr || *path == '\0') return -1;
    return ::unlink(path) == 0 ? 0 : -1;
}
