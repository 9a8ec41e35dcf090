// Runs a real program as a user would: in a directory of its own, with its
// standard input, output and error on files (or stderr on a terminal), in a
// process group of its own, so that a run past its time limit is killed with
// every program it started. Shared by the end-to-end runner and the
// whole-run robustness tests.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace test_support {

struct tool_spec {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::vector<std::string> env;
    std::string dir;                // the working directory
    std::string in = "/dev/null";   // standard input, unless closed
    bool close_in = false;
    std::string out;                // standard output (created or truncated)
    bool out_append = false;
    std::string err;                // standard error, unless err_tty
    std::string err_tty;            // a terminal's slave name: stderr there, raw mode
    long long file_limit = -1;      // a file size limit in bytes (ulimit -f), or none
    long long address_limit = -1;   // an address space limit in bytes (ulimit -v), or none
    int uid = -1;                   // a user to run as (a test run by root), or none
};

struct tool_result {
    bool exited = false;
    int status = -1;       // the exit status when exited
    int signal = 0;        // the signal that ended it, when not exited
    bool timed_out = false;
};

// Starts the program; the pid (also its process group), or -1.
inline pid_t tool_start(const tool_spec& s) {
    std::vector<char*> av, ev;
    for (const auto& a : s.argv) av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    for (const auto& e : s.env) ev.push_back(const_cast<char*>(e.c_str()));
    ev.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid != 0) {
        if (pid > 0) ::setpgid(pid, pid);  // either side may win the race
        return pid;
    }
    ::setpgid(0, 0);
    auto reopen = [](const std::string& name, int flags, int fd) {
        const int h = ::open(name.c_str(), flags, 0666);
        if (h < 0) _exit(126);
        if (h != fd) {
            ::dup2(h, fd);
            ::close(h);
        }
    };
    if (!s.dir.empty() && ::chdir(s.dir.c_str()) != 0) _exit(126);
    if (s.file_limit >= 0) {
        const rlimit limit{static_cast<rlim_t>(s.file_limit), static_cast<rlim_t>(s.file_limit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (s.close_in) ::close(0);
    else reopen(s.in, O_RDONLY, 0);
    reopen(s.out, O_WRONLY | O_CREAT | (s.out_append ? O_APPEND : O_TRUNC), 1);
    if (!s.err_tty.empty()) {
        reopen(s.err_tty, O_RDWR | O_NOCTTY, 2);
        termios t{};
        ::tcgetattr(2, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(2, TCSANOW, &t);
    } else {
        reopen(s.err, O_WRONLY | O_CREAT | O_TRUNC, 2);
    }
    if (s.uid >= 0 && (::setgroups(0, nullptr) != 0 || ::setgid(static_cast<gid_t>(s.uid)) != 0 || ::setuid(static_cast<uid_t>(s.uid)) != 0))
        _exit(126);
    if (s.address_limit >= 0) {
        const rlimit limit{static_cast<rlim_t>(s.address_limit), static_cast<rlim_t>(s.address_limit)};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    ::execve(av[0], av.data(), ev.data());
    _exit(127);
}

// What a wait status says.
inline tool_result tool_status(int wstatus) {
    tool_result r;
    if (WIFEXITED(wstatus)) {
        r.exited = true;
        r.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        r.signal = WTERMSIG(wstatus);
    }
    return r;
}

// Kills whatever is left of a run's process group (programs it started and
// left behind, or the whole run after its time).
inline void tool_kill_group(pid_t pid) {
    if (pid > 0) ::kill(-pid, SIGKILL);
}

// Waits for the program, calling idle() while it runs (to drain a terminal,
// say); past the time limit the whole group is killed.
inline tool_result tool_wait(pid_t pid, int timeout_seconds, const std::function<void()>& idle = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    int wstatus = 0;
    for (;;) {
        if (idle) idle();
        const pid_t w = ::waitpid(pid, &wstatus, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) return tool_result{};
        if (std::chrono::steady_clock::now() > deadline) {
            tool_kill_group(pid);
            ::waitpid(pid, &wstatus, 0);
            tool_result r = tool_status(wstatus);
            r.timed_out = true;
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    tool_kill_group(pid);
    return tool_status(wstatus);
}

inline tool_result run_tool(const tool_spec& s, int timeout_seconds,
                            const std::function<void()>& idle = {}) {
    const pid_t pid = tool_start(s);
    if (pid < 0) return tool_result{};
    return tool_wait(pid, timeout_seconds, idle);
}

// For a test that runs a program as another user: a copy of the program in
// dir (made if need be, and opened to everyone), since the build tree may
// lie where that user cannot enter (a clone in a directory of mode 0700).
// The copy's path, once the user ran it there (with --version); else empty,
// and *why says what stood in the way.
inline std::string tool_copy_for(const std::string& program, const std::string& dir, int uid, std::string* why) {
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(dir) / fs::path(program).filename();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec) fs::copy_file(program, copy, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec, ec);
    if (!ec) fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec, ec);
    if (ec) {
        *why = "cannot copy " + program + " to " + dir + ": " + ec.message();
        return {};
    }
    tool_spec probe;
    probe.argv = {copy.string(), "--version"};
    probe.out = "/dev/null";
    probe.err = "/dev/null";
    probe.uid = uid;
    const tool_result r = run_tool(probe, 30);
    if (!r.exited || r.status != 0) {
        *why = "user " + std::to_string(uid) + " cannot run " + copy.string() + " (status " +
               std::to_string(r.status) + ", signal " + std::to_string(r.signal) +
               "): is a directory above it closed to that user, or its file system mounted noexec?";
        return {};
    }
    return copy.string();
}

}  // namespace test_support
