// Child processes: started with an argument vector through posix_spawn,
// never through a shell, and waited for. A program that could not be
// started is told apart from one that ran and failed.
//
// Each program runs in a process group of its own, so that the whole of it
// (whatever it started in turn) can be ended at a time limit or when the
// tool itself is ended. When the tool holds the terminal in the foreground,
// the program's group gets the terminal for its run, as a shell hands it to
// a job: it reads keys, its Ctrl-C and Ctrl-Z reach it. The terminal comes
// back afterwards in the mode it had before the program started.
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "plat.h"
#include "plat_lookup.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// How long a program has to end after SIGTERM before its group is killed.
constexpr auto grace = std::chrono::seconds(2);
// How often a wait with a time limit looks at the program.
constexpr auto poll_step = std::chrono::milliseconds(5);

bool is_file_here(const std::string& name) {
    struct stat st;
    return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// With SIGCHLD ignored (a disposition a tool can inherit), a child is reaped
// by the system and its status lost. For the time of one program the
// default action is put back, and the program starts with it too.
class child_status_kept {
public:
    child_status_kept() {
        if (::sigaction(SIGCHLD, nullptr, &old_) != 0 || old_.sa_handler != SIG_IGN) return;
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        changed_ = ::sigaction(SIGCHLD, &dfl, nullptr) == 0;
    }
    ~child_status_kept() {
        if (changed_) ::sigaction(SIGCHLD, &old_, nullptr);
    }
    child_status_kept(const child_status_kept&) = delete;
    child_status_kept& operator=(const child_status_kept&) = delete;

private:
    struct sigaction old_ {};
    bool changed_ = false;
};

// A program of an unattended run starts with the terminal's stop signals
// ignored: in the background of the terminal, setting its mode or reading
// it would otherwise stop the program for good, as nobody hands it the
// terminal. (An ignored signal stays ignored across the program's start.)
class background_safe {
public:
    explicit background_safe(bool on) : on_(on) {
        if (!on_) return;
        struct sigaction ign {};
        ign.sa_handler = SIG_IGN;
        sigemptyset(&ign.sa_mask);
        ::sigaction(SIGTTOU, &ign, &old_ttou_);
        ::sigaction(SIGTTIN, &ign, &old_ttin_);
    }
    ~background_safe() {
        if (!on_) return;
        ::sigaction(SIGTTOU, &old_ttou_, nullptr);
        ::sigaction(SIGTTIN, &old_ttin_, nullptr);
    }
    background_safe(const background_safe&) = delete;
    background_safe& operator=(const background_safe&) = delete;

private:
    bool on_;
    struct sigaction old_ttou_ {};
    struct sigaction old_ttin_ {};
};

// Holds SIGTTOU back, so that the tool may hand the terminal on and take it
// back while it is not in the foreground itself.
class terminal_calls {
public:
    terminal_calls() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTTOU);
        ::sigprocmask(SIG_BLOCK, &set, &saved_);
    }
    ~terminal_calls() { ::sigprocmask(SIG_SETMASK, &saved_, nullptr); }
    terminal_calls(const terminal_calls&) = delete;
    terminal_calls& operator=(const terminal_calls&) = delete;

private:
    sigset_t saved_;
};

// The terminal the tool talks through (standard input, else standard error
// or output), its mode before the program, and whether the tool is its
// foreground job, which the program then becomes for its run.
struct terminal {
    int fd = -1;
    bool mode_known = false;
    struct termios mode {};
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
        foreground = !unattended && ::tcgetpgrp(fd) == ::getpgrp();
    }

    void give(pid_t group) const {
        if (!foreground) return;
        const terminal_calls calls;
        ::tcsetpgrp(fd, group);
    }

    // Takes the terminal back and puts its mode back as it was, unless the
    // tool is a background job of that terminal.
    void take_back() const {
        if (fd < 0) return;
        const terminal_calls calls;
        if (foreground) ::tcsetpgrp(fd, ::getpgrp());
        const pid_t front = ::tcgetpgrp(fd);
        if (!mode_known || (front >= 0 && front != ::getpgrp())) return;
        struct termios now {};
        if (::tcgetattr(fd, &now) == 0 && std::memcmp(&now, &mode, sizeof now) != 0)
            ::tcsetattr(fd, TCSANOW, &mode);
    }
};

enum class waited { ended, stopped, timed_out, lost };

// Waits until the program ends, stops (when the tool asks for stops) or the
// deadline passes (when there is one). An ended program is left unreaped,
// so that its group id stays its own until the group has been dealt with.
waited wait_for(pid_t pid, bool stops, const clock_type::time_point* deadline) {
    for (;;) {
        siginfo_t info{};
        int flags = WEXITED | WNOWAIT;
        if (stops) flags |= WSTOPPED;
        if (deadline != nullptr) flags |= WNOHANG;
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, flags) != 0) {
            if (errno == EINTR) continue;
            return waited::lost;
        }
        if (info.si_pid == pid) {
            if (info.si_code != CLD_STOPPED) return waited::ended;
            // Take the report, so that the next wait does not find it again.
            siginfo_t taken{};
            ::waitid(P_PID, static_cast<id_t>(pid), &taken, WSTOPPED | WNOHANG);
            return waited::stopped;
        }
        if (deadline == nullptr) continue;
        const auto now = clock_type::now();
        if (now >= *deadline) return waited::timed_out;
        std::this_thread::sleep_for(std::min<clock_type::duration>(poll_step, *deadline - now));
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
        const terminal_calls calls;
        ::tcsetattr(term.fd, TCSANOW, &program_mode);
    }
    term.give(pid);
    ::kill(-pid, SIGCONT);
}

// The end of a program past its limit: SIGTERM to its group, SIGKILL to
// whatever is left of the group after the grace or once the program ended.
void end_group(pid_t pid, bool stops) {
    ::kill(-pid, SIGTERM);
    ::kill(-pid, SIGCONT);  // a stopped program must see it too
    const auto deadline = clock_type::now() + grace;
    while (wait_for(pid, stops, &deadline) == waited::stopped) {
    }
    ::kill(-pid, SIGKILL);
}

}  // namespace

plat_exit plat_run(const std::vector<std::string>& argv, bool here_first, int limit_seconds,
                   bool unattended) {
    plat_exit result;
    if (argv.empty() || argv[0].empty()) return result;

    // Which file to start, and whether PATH is searched for it.
    std::string program = argv[0];
    bool search = true;
    if (here_first) {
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
    const child_status_kept keep;
    const terminal term(unattended);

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
    // A program of an unattended run does not read the operator's keys: it
    // would stop in the background of the terminal instead.
    if (unattended && ::isatty(0) == 1)
        ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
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
    const background_safe quiet(unattended);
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

    // It ran. A break key sets the tool's flag and interrupts the wait,
    // which goes on; an end that cannot be learnt counts as a failure.
    result.started = true;
    result.status = -1;
    const bool stops = term.foreground;
    const auto deadline = clock_type::now() + std::chrono::seconds(limit_seconds);
    const clock_type::time_point* limit = limit_seconds > 0 ? &deadline : nullptr;
    for (;;) {
        const waited w = wait_for(pid, stops, limit);
        if (w == waited::stopped) {
            pass_on_stop(term, pid);
            continue;
        }
        if (w == waited::timed_out) {
            result.timed_out = true;
            end_group(pid, stops);
        }
        break;
    }

    // The program has ended, still unreaped, so that its group id cannot
    // be another's yet.
    plat_child_group(0);
    int wstatus = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &wstatus, 0);
    } while (reaped < 0 && errno == EINTR);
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
