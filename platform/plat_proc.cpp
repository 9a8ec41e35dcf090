// Child processes: started with an argument vector through posix_spawn,
// never through a shell, and waited for. A program that could not be
// started is told apart from one that ran and failed.
#include <cerrno>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "plat.h"

extern char** environ;

namespace {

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

}  // namespace

plat_exit plat_run(const std::vector<std::string>& argv, bool here_first) {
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
    pid_t pid = 0;
    const int rc = search ? ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, av.data(), environ)
                          : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, av.data(), environ);
    if (rc != 0) return result;

    // It ran. A break key sets the tool's flag and interrupts the wait,
    // which goes on; an end that cannot be learnt counts as a failure.
    result.started = true;
    result.status = -1;
    int wstatus = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &wstatus, 0);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) return result;
    }
    if (WIFEXITED(wstatus)) {
        result.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        result.status = 0;
        result.signal = WTERMSIG(wstatus);
    }
    return result;
}
