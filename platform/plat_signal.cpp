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
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_signals.h"

namespace {

// SIGINT among them: it is the break key while the break hooks are in, and
// ends the tool like the others wherever it would end it (before the hooks
// are in and after they are out).
constexpr int termination_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGINT};

bool installed = false;

// The running child's process group, or 0.
volatile std::sig_atomic_t child_group = 0;

// The tool is the reaper of its descendants' orphans.
volatile std::sig_atomic_t reaping = 0;

void (*volatile duty)() = nullptr;

int hold_depth = 0;
sigset_t hold_saved;

sigset_t termination_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : termination_signals) sigaddset(&set, sig);
    return set;
}

// Appends the decimal digits of n to the text at p; the end.
char* put_number(char* p, long n) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) *p++ = digits[--count];
    *p = '\0';
    return p;
}

// The parent of process pid as /proc/PID/stat tells it (field 4, after the
// name in parentheses), or -1.
long parent_of(const char* pid) {
    char path[64] = "/proc/";
    char* p = path + 6;
    while (*pid != '\0' && p < path + 50) *p++ = *pid++;
    for (const char* tail = "/stat"; *tail != '\0';) *p++ = *tail++;
    *p = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char buf[512];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    if (n <= 0) return -1;
    ssize_t at = n - 1;
    while (at >= 0 && buf[at] != ')') --at;
    // ") S PPID ..."
    at += 4;
    if (at < 4 || at >= n) return -1;
    long ppid = 0;
    for (; at < n && buf[at] >= '0' && buf[at] <= '9'; ++at) ppid = ppid * 10 + (buf[at] - '0');
    return ppid;
}

// The children by a scan of every process, where /proc has no list of a
// task's children.
int children_by_scan(pid_t* out, int max) {
    const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return 0;
    const long self = ::getpid();
    int count = 0;
    alignas(8) char buf[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, dir, buf, sizeof buf);
        if (n <= 0) break;
        for (long at = 0; at < n;) {
            // struct linux_dirent64: inode (8), offset (8), length (2), type (1), name.
            unsigned short length = 0;
            std::memcpy(&length, buf + at + 16, sizeof length);
            const char* name = buf + at + 19;
            at += length;
            if (length == 0) break;
            if (*name < '1' || *name > '9') continue;
            if (count < max && parent_of(name) == self) {
                long pid = 0;
                for (const char* d = name; *d >= '0' && *d <= '9'; ++d) pid = pid * 10 + (*d - '0');
                out[count++] = static_cast<pid_t>(pid);
            }
        }
    }
    ::close(dir);
    return count;
}

extern "C" void on_termination(int sig) {
    // Only calls that are safe in a handler: kill, waitpid, open, read and
    // close (ending the children), unlink (inside the duty), tcsetattr
    // (inside the keyboard's restore), sigaction, sigprocmask, raise.
    if (child_group > 0) ::kill(-child_group, SIGKILL);
    if (reaping) plat_end_children();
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
    sigset_t held = set;
    sigaddset(&held, SIGXFSZ);
    const plat_sigmask hold(held);
    for (const int sig : termination_signals) plat_take_over(sig, on_termination, set);
    sigset_t none;
    sigemptyset(&none);
    plat_take_over(SIGXFSZ, plat_nop_handler, none);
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

bool plat_reap_descendants() {
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0) return false;
    reaping = 1;
    return true;
}

bool plat_reaping() { return reaping != 0; }

namespace {

// The process ids of this process's children (at most max of them, written
// to out); the number found. Safe in a signal handler: it only opens, reads
// and closes files of /proc. The tools are single-threaded, so the children
// of the main thread are all of them.
int children(pid_t* out, int max) {
    char path[64] = "/proc/self/task/";
    char* p = put_number(path + 16, ::getpid());
    for (const char* tail = "/children"; *tail != '\0';) *p++ = *tail++;
    *p = '\0';
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return children_by_scan(out, max);
    int count = 0;
    long pid = 0;
    bool digits = false;
    char buf[256];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] >= '0' && buf[i] <= '9') {
                pid = pid * 10 + (buf[i] - '0');
                digits = true;
            } else if (digits) {
                if (count < max) out[count++] = static_cast<pid_t>(pid);
                pid = 0;
                digits = false;
            }
        }
        if (n <= 0) break;
    }
    if (digits && count < max) out[count++] = static_cast<pid_t>(pid);
    ::close(fd);
    return count;
}

}  // namespace

void plat_end_children() {
    const int saved_errno = errno;
    constexpr int most = 64;
    pid_t found[most];
    // A killed process ends at once unless it waits on a device; one that
    // is still there after a second is left to itself.
    for (int round = 0; round < 1000; ++round) {
        pid_t reaped;
        while ((reaped = ::waitpid(-1, nullptr, WNOHANG)) > 0) {
        }
        if (reaped < 0 && errno == ECHILD) break;
        const int n = children(found, most);
        for (int i = 0; i < n; ++i) ::kill(found[i], SIGKILL);
        const timespec nap{0, 1000000};
        ::nanosleep(&nap, nullptr);
    }
    errno = saved_errno;
}

int plat_unlink_exact(const char* path) {
    if (path == nullptr || *path == '\0') return -1;
    return ::unlink(path) == 0 ? 0 : -1;
}

plat_sigactions::~plat_sigactions() {
    while (count_ > 0) {
        const saved& s = saved_[--count_];
        ::sigaction(s.sig, &s.old, nullptr);
    }
}

bool plat_sigactions::set(int sig, void (*handler)(int), int flags) {
    if (count_ >= room) return false;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    saved& s = saved_[count_];
    if (::sigaction(sig, &sa, &s.old) != 0) return false;
    s.sig = sig;
    ++count_;
    return true;
}

bool plat_sigactions::set_if(int sig, void (*now)(int), void (*handler)(int), int flags) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0) return false;
    if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != now) return false;
    return set(sig, handler, flags);
}

plat_sigmask::plat_sigmask(const sigset_t& set) { ::sigprocmask(SIG_BLOCK, &set, &saved_); }

plat_sigmask::plat_sigmask(std::initializer_list<int> signals) {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : signals) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

plat_sigmask::~plat_sigmask() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
