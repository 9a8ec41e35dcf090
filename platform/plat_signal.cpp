// Termination signals and the files they must not leave behind.
//
// A run that is ended from outside (kill, a closed terminal, Ctrl-\) still
// ends by that signal, so that whoever started it sees what happened; but
// first every output the run created and has not kept is deleted, and the
// terminal is put back if a key wait had changed its mode. The list of those
// files lives here, in a form the handler can walk without calling anything
// that is unsafe in a handler: a vector of name copies that only changes
// while the termination signals are held back.
//
// A write beyond the file size limit (ulimit -f) must fail like a full disk
// instead of killing the tool without a word: SIGXFSZ is caught by a handler
// that does nothing, so the write answers EFBIG. A handler rather than
// SIG_IGN, so that a program started from a tool gets the default back.
#include <algorithm>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"

namespace {

constexpr int termination_signals[] = {SIGTERM, SIGHUP, SIGQUIT};

// A pending output: the name it was entered with (for plat_pending_drop)
// and the path it was created at, which is what gets deleted (a directory
// of the name may have been found ignoring case).
struct entry {
    std::unique_ptr<char[]> name;
    std::unique_ptr<char[]> path;
};

// Changed only inside a hold (below); read by the handler.
std::vector<entry> pending;

bool installed = false;

// The running child's process group, or 0.
volatile std::sig_atomic_t child_group = 0;

sigset_t termination_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : termination_signals) sigaddset(&set, sig);
    return set;
}

// Holds the termination signals back for its lifetime; one that arrives in
// the meantime is delivered when the hold ends.
class hold {
public:
    hold() {
        const sigset_t set = termination_set();
        ::sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~hold() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    hold(const hold&) = delete;
    hold& operator=(const hold&) = delete;

private:
    sigset_t saved_;
};

std::unique_ptr<char[]> copy_of(const std::string& text) {
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

void add_locked(const char* name, const std::string& path) {
    pending.push_back(entry{copy_of(name), copy_of(path)});
}

extern "C" void on_termination(int sig) {
    // Only calls that are safe in a handler: unlink, tcsetattr (inside the
    // keyboard's restore), sigaction, sigprocmask, raise.
    if (child_group > 0) ::kill(-child_group, SIGKILL);
    for (const entry& e : pending) ::unlink(e.path.get());
    plat_keyboard_signal_restore();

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
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0) return;
    if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sa.sa_mask = mask;
    sa.sa_flags = SA_RESTART;
    ::sigaction(sig, &sa, nullptr);
}

void plat_signal_install() {
    if (installed) return;
    installed = true;
    // While one termination signal is being handled the others wait: the
    // process ends by the first one.
    const sigset_t set = termination_set();
    for (const int sig : termination_signals) plat_take_over(sig, on_termination, set);
    sigset_t none;
    sigemptyset(&none);
    plat_take_over(SIGXFSZ, plat_nop_handler, none);
}

void plat_pending_add(const char* name) {
    if (name == nullptr || *name == '\0') return;
    const std::string path = plat_resolve_dir(name);
    hold h;
    add_locked(name, path);
}

void plat_pending_drop(const char* name) {
    if (name == nullptr) return;
    hold h;
    const auto it = std::find_if(pending.begin(), pending.end(),
                                 [name](const entry& e) { return std::strcmp(e.name.get(), name) == 0; });
    if (it != pending.end()) pending.erase(it);
}

void plat_pending_delete() {
    hold h;
    for (const entry& e : pending) ::unlink(e.path.get());
    pending.clear();
}

void plat_pending_forget() {
    hold h;
    pending.clear();
}

std::size_t plat_pending_count() { return pending.size(); }

void plat_child_group(int group) { child_group = group > 0 ? group : 0; }

namespace {

// Opens an output as plat_open does for writing (created or emptied), but
// without waiting: a FIFO without a reader fails with ENXIO. The handle
// comes back blocking again; st tells what the output is. -1 on failure,
// and for a directory.
int open_output(const std::string& path, struct stat& st) {
    const int fd = plat_open_flags(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, st);
    if (fd < 0) return -1;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    if (!plat_empty(fd, path, st)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Creates the output and enters it as pending in the same step: every
// output, or (files_only) only a regular file. When waiting is given, it
// tells whether the output failed for being a FIFO that nobody reads.
int create_entered(const char* name, bool files_only, bool* waiting) {
    if (waiting != nullptr) *waiting = false;
    if (name == nullptr || *name == '\0') return -1;
    const std::string path = plat_resolve_dir(name);
    // Never blocks, so that the hold is short.
    hold h;
    struct stat st;
    const int fd = open_output(path, st);
    if (fd < 0) {
        if (waiting != nullptr) *waiting = errno == ENXIO;
        return -1;
    }
    if (!files_only || S_ISREG(st.st_mode)) add_locked(name, path);
    return fd;
}

}  // namespace

int plat_create(const char* name) {
    // A FIFO without a reader is refused instead of stopping the run.
    return create_entered(name, false, nullptr);
}

int plat_create_file(const char* name) {
    bool waiting = false;
    const int fd = create_entered(name, true, &waiting);
    if (fd >= 0 || !waiting) return fd;
    // A FIFO that nobody reads yet is waited for, as any writer would, with
    // the signals free; it is no file to delete. Should a file have taken
    // its place meanwhile, that file is entered.
    const int late = plat_open(name, plat_open_mode::write);
    if (late >= 0 && plat_isregular(late)) plat_pending_add(name);
    return late;
}
