// Child processes: started with an argument vector through posix_spawn,
// never through a shell, and waited for. A program that could not be
// started is told apart from one that ran and failed.
//
// Each program runs in a process group of its own, so that the whole of it
// (whatever it started in turn) can be ended at a time limit, on an
// interrupt or when the tool itself is ended, and whatever is left of the
// group once the program has ended goes with it. When the tool holds the
// terminal in the foreground, the program's group gets the terminal for its
// run, as a shell hands it to a job: it reads keys, its Ctrl-C and Ctrl-Z
// reach it. The terminal comes back afterwards in the mode it had before
// the program started.
//
// The wait sleeps on a pidfd, which wakes it when the program ends, and on
// SIGCHLD for a stop; where the system has no pidfd it looks every few
// milliseconds when it has a deadline or a flag to watch.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_lookup.h"
#include "plat_signals.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// How long a program has to end after SIGTERM (or SIGINT) before its group
// is killed.
constexpr auto grace = std::chrono::seconds(2);
// How often a wait looks at the program where the system cannot tell the
// tool that it ended (no pidfd, before Linux 5.3).
constexpr auto poll_step = std::chrono::milliseconds(5);

bool is_file_here(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A descriptor that becomes readable when the process ends (pidfd_open,
// Linux 5.3+), or -1 where there is none. The process stays unreaped while
// it is open, so the descriptor always means this program.
class pid_handle {
public:
    explicit pid_handle(pid_t pid) {
#ifdef SYS_pidfd_open
        fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
        (void)pid;
#endif
    }
    ~pid_handle() {
        if (fd_ >= 0) ::close(fd_);
    }
    pid_handle(const pid_handle&) = delete;
    pid_handle& operator=(const pid_handle&) = delete;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// The terminal the tool talks through (standard input, else standard error
// or output), its mode and foreground job before the program, and whether
// the program holds it for its run.
struct terminal {
    int fd = -1;
    bool mode_known = false;
    struct termios mode {};
    pid_t front_before = -1;
    bool foreground = false;

    explicit terminal(bool unattended) {
        for (const int candidate : {0, 2, 1}) {
            if (::isatty(candidate) == 1) {
                fd = candidate;
                break;
            }
        }
        if (fd < 0) return;
        mode_known = ::tcgetattr(fd, &mode) == 0;
        front_before = ::tcgetpgrp(fd);
        foreground = front_before == ::getpgrp() && (!unattended || ::getpgrp() == ::getpid());
    }

    // Hands the terminal to the program's group; SIGTTOU is held back, so
    // that the tool may hand it on and take it back while it is not in the
    // foreground itself.
    void give(pid_t group) const {
        if (!foreground) return;
        const plat_sigmask calls({SIGTTOU});
        ::tcsetpgrp(fd, group);
    }

    // Takes the terminal back and puts its mode back as it was. From the
    // background, the mode is left alone when another job has taken the
    // terminal meanwhile: the mode is then that job's.
    void take_back() const {
        if (fd < 0) return;
        const plat_sigmask calls({SIGTTOU});
        if (foreground) ::tcsetpgrp(fd, ::getpgrp());
        if (!mode_known || (!foreground && ::tcgetpgrp(fd) != front_before)) return;
        struct termios now {};
        if (::tcgetattr(fd, &now) == 0 && std::memcmp(&now, &mode, sizeof now) != 0)
            ::tcsetattr(fd, TCSANOW, &mode);
    }
};

enum class waited { ended, stopped, timed_out, interrupted, lost };

// What a wait watches: the program, its pidfd (-1: none), whether stops
// are reported (the program holds the terminal), the interrupt flag (or
// null), and the signal mask while the wait sleeps on the pidfd: SIGCHLD
// (a stop) and SIGINT (the flag) are held back outside the sleep and let
// through in it, so that neither falls between a look and the sleep.
struct watch {
    pid_t pid = 0;
    int pidfd = -1;
    bool stops = false;
    const volatile std::sig_atomic_t* interrupt = nullptr;
    sigset_t sleep_mask{};
};

timespec timespec_of(clock_type::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

void sleep_briefly(clock_type::duration d) {
    const timespec t = timespec_of(d);
    ::nanosleep(&t, nullptr);  // a signal ends it early: the caller looks again
}

// Waits until the program ends, stops (when stops are reported), the flag
// is set or the deadline passes (when there is one). An ended program is
// left unreaped, so that its group id stays its own until the group has
// been dealt with. With a pidfd the wait sleeps until something happens;
// without, it looks every poll_step, and blocks in the wait itself when
// there is neither a deadline nor a flag.
waited wait_for(const watch& w, const clock_type::time_point* deadline) {
    const bool block = w.pidfd < 0 && deadline == nullptr && w.interrupt == nullptr;
    for (;;) {
        siginfo_t info{};
        int flags = WEXITED | WNOWAIT;
        if (w.stops) flags |= WSTOPPED;
        if (!block) flags |= WNOHANG;
        if (::waitid(P_PID, static_cast<id_t>(w.pid), &info, flags) != 0) {
            if (errno == EINTR) continue;
            return waited::lost;
        }
        if (info.si_pid == w.pid) {
            if (info.si_code != CLD_STOPPED) return waited::ended;
            // Take the report, so that the next wait does not find it again.
            siginfo_t taken{};
            ::waitid(P_PID, static_cast<id_t>(w.pid), &taken, WSTOPPED | WNOHANG);
            return waited::stopped;
        }
        if (block) continue;
        if (w.interrupt != nullptr && *w.interrupt != 0) return waited::interrupted;
        const auto now = clock_type::now();
        if (deadline != nullptr && now >= *deadline) return waited::timed_out;
        if (w.pidfd >= 0) {
            pollfd p{w.pidfd, POLLIN, 0};
            const timespec left = deadline != nullptr ? timespec_of(*deadline - now) : timespec{};
            ::ppoll(&p, 1, deadline != nullptr ? &left : nullptr, &w.sleep_mask);
        } else {
            sleep_briefly(deadline != nullptr ? std::min<clock_type::duration>(poll_step, *deadline - now)
                                              : clock_type::duration(poll_step));
        }
    }
}

// The program stopped from the terminal (Ctrl-Z): the tool takes the
// terminal back and stops with it, as the job it is; once it is continued,
// the program gets the terminal again and goes on.
void pass_on_stop(const terminal& term, pid_t pid) {
    struct termios program_mode {};
    const bool known = ::tcgetattr(term.fd, &program_mode) == 0;
    term.take_back();
    ::kill(0, SIGTSTP);
    if (known) {
        const plat_sigmask calls({SIGTTOU});
        ::tcsetattr(term.fd, TCSANOW, &program_mode);
    }
    term.give(pid);
    ::kill(-pid, SIGCONT);
}

// The end of a program that must end: the signal to its group (SIGTERM at
// the limit, SIGINT for an interrupt), then SIGKILL to whatever is left of
// the group after the grace or once the program ended.
void end_group(watch w, int sig) {
    w.interrupt = nullptr;
    ::kill(-w.pid, sig);
    ::kill(-w.pid, SIGCONT);  // a stopped program must see it too
    const auto deadline = clock_type::now() + grace;
    while (wait_for(w, &deadline) == waited::stopped) {
    }
    ::kill(-w.pid, SIGKILL);
}

}  // namespace

plat_exit plat_run(const std::vector<std::string>& argv, const plat_runmode& mode) {
    plat_exit result;
    if (argv.empty() || argv[0].empty()) return result;

    // Which file to start, and whether PATH is searched for it.
    std::string program = argv[0];
    bool search = true;
    if (mode.here_first) {
        const std::string found = plat_resolve(program.c_str());
        if (found.find('/') != std::string::npos) {
            program = found;
            search = false;
        } else if (is_file_here(found)) {
            program = "./" + found;
            search = false;
        }
    }

    std::vector<std::string> args = argv;
    if (!search) args[0] = program;
    std::vector<char*> av;
    av.reserve(args.size() + 1);
    for (std::string& a : args) av.push_back(a.data());
    av.push_back(nullptr);

    // What the console has shown so far goes out before the program writes.
    plat_flush();
    // With SIGCHLD ignored (a disposition a tool can inherit), a child is
    // reaped by the system and its status lost; with the default action a
    // stop of the program would not wake the wait. For the time of one
    // program a handler that does nothing takes either's place (a handler
    // the tool set itself stays); the program starts with the default.
    plat_sigactions child_signal;
    if (!child_signal.set_if(SIGCHLD, SIG_DFL, plat_nop_handler, SA_RESTART))
        child_signal.set_if(SIGCHLD, SIG_IGN, plat_nop_handler, SA_RESTART);
    const terminal term(mode.unattended);

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    if (::posix_spawnattr_init(&attr) != 0) return result;
    if (::posix_spawn_file_actions_init(&actions) != 0) {
        ::posix_spawnattr_destroy(&attr);
        return result;
    }
    ::posix_spawnattr_setpgroup(&attr, 0);
    short flags = POSIX_SPAWN_SETPGROUP;
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 35))
    // The program takes the terminal before it runs, so that it never
    // finds itself in the background.
    if (term.foreground) ::posix_spawn_file_actions_addtcsetpgrp_np(&actions, term.fd);
#endif
    // A program in the background of the terminal does not read the
    // operator's keys: it would stop there instead.
    const bool background = mode.unattended && !term.foreground;
    if (background && ::isatty(0) == 1) ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The termination signals are held back from just before the program
    // starts until its group is on record, so that none falls between the
    // two; the program starts with the signal mask the tool had before.
    sigset_t start_mask;
    ::sigprocmask(SIG_BLOCK, nullptr, &start_mask);
    plat_hold_signals();
    ::posix_spawnattr_setsigmask(&attr, &start_mask);
    flags |= POSIX_SPAWN_SETSIGMASK;
    ::posix_spawnattr_setflags(&attr, flags);

    plat_lookup_child_start();
    pid_t pid = 0;
    // A program in the background of the terminal starts with the
    // terminal's stop signals ignored: setting its mode or reading it would
    // otherwise stop the program for good, as nobody hands it the terminal.
    // (An ignored signal stays ignored across the program's start.)
    plat_sigactions quiet;
    if (background) {
        quiet.set(SIGTTOU, SIG_IGN);
        quiet.set(SIGTTIN, SIG_IGN);
    }
    const int rc = search ? ::posix_spawnp(&pid, program.c_str(), &actions, &attr, av.data(), environ)
                          : ::posix_spawn(&pid, program.c_str(), &actions, &attr, av.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    if (rc == 0) plat_child_group(pid);
    plat_release_signals();
    if (rc != 0) {
        plat_lookup_child_end();
        term.take_back();
        return result;
    }
    term.give(pid);

    // It ran. A break key sets the tool's flag; with an interrupt flag the
    // program is ended then, otherwise the wait goes on. An end that cannot
    // be learnt counts as a failure.
    result.started = true;
    result.status = -1;
    watch w;
    w.pid = pid;
    w.stops = term.foreground;
    w.interrupt = mode.interrupt;
    const pid_handle handle(pid);
    std::optional<plat_sigmask> held;
    if (handle.fd() >= 0) {
        w.pidfd = handle.fd();
        if (mode.interrupt != nullptr) held.emplace(std::initializer_list<int>{SIGCHLD, SIGINT});
        else held.emplace(std::initializer_list<int>{SIGCHLD});
        w.sleep_mask = held->before();
        sigdelset(&w.sleep_mask, SIGCHLD);
        if (mode.interrupt != nullptr) sigdelset(&w.sleep_mask, SIGINT);
    }
    const auto deadline = clock_type::now() + std::chrono::seconds(mode.limit_seconds);
    const clock_type::time_point* limit = mode.limit_seconds > 0 ? &deadline : nullptr;
    for (;;) {
        const waited how = wait_for(w, limit);
        if (how == waited::stopped) {
            pass_on_stop(term, pid);
            continue;
        }
        if (how == waited::timed_out) {
            result.timed_out = true;
            end_group(w, SIGTERM);
        } else if (how == waited::interrupted) {
            result.interrupted = true;
            end_group(w, SIGINT);
        }
        break;
    }
    held.reset();

    // The program has ended, still unreaped, so that its group id cannot
    // be another's yet: whatever is left of its group goes with it.
    ::kill(-pid, SIGKILL);
    plat_child_group(0);
    int wstatus = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &wstatus, 0);
    } while (reaped < 0 && errno == EINTR);
    // And so does whatever it left that came to the tool.
    if (plat_reaping()) plat_end_children();
    plat_lookup_child_end();
    term.take_back();
    if (reaped != pid) return result;
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.status = 0;
        result.signal = WTERMSIG(wstatus);
        // The interrupt key typed while the program held the terminal
        // reached the program alone; the tool takes it as its break key too.
        if (result.signal == SIGINT && term.foreground) plat_break_note();
    }
    return result;
}

std::string plat_signal_text(int sig) {
    const char* text = ::strsignal(sig);
    return text != nullptr ? std::string(text) : "Signal " + std::to_string(sig);
}
