// Signal helpers shared by the files of the Linux layer: scoped changes of
// signal actions and of the signal mask, each of which puts back what it
// changed when it goes out of scope, so that no path out of a routine (an
// early return included) leaves a signal as the routine needed it; and the
// ending of the tool's children, which the child wait and the termination
// handler both do once the tool reaps its descendants.
#pragma once

#include <signal.h>

#include <initializer_list>

// Signal actions for the time of a scope; the actions they replaced come
// back in the reverse order.
class plat_sigactions {
public:
    plat_sigactions() = default;
    ~plat_sigactions();
    plat_sigactions(const plat_sigactions&) = delete;
    plat_sigactions& operator=(const plat_sigactions&) = delete;

    // The signal gets this handler (SIG_DFL, SIG_IGN or a function) with
    // these flags and nothing else held back while it runs. True when the
    // action was changed.
    bool set(int sig, void (*handler)(int), int flags = 0);
    // The same, only when the signal's action is now the plain handler
    // `now` (so that a disposition the caller inherited or installed on
    // purpose stays).
    bool set_if(int sig, void (*now)(int), void (*handler)(int), int flags = 0);

private:
    static constexpr int room = 8;
    struct saved {
        int sig;
        struct sigaction old;
    };
    saved saved_[room]{};
    int count_ = 0;
};

// Signals held back (blocked) for the time of a scope, besides those the
// mask holds already; the mask before comes back at the end.
class plat_sigmask {
public:
    explicit plat_sigmask(const sigset_t& set);
    explicit plat_sigmask(std::initializer_list<int> signals);
    ~plat_sigmask();
    plat_sigmask(const plat_sigmask&) = delete;
    plat_sigmask& operator=(const plat_sigmask&) = delete;

    // The mask as it was before.
    const sigset_t& before() const { return saved_; }

private:
    sigset_t saved_;
};

// Whether the tool reaps its descendants (plat_reap_descendants was called).
bool plat_reaping();

// Ends every child of the tool with SIGKILL and reaps it, round after round,
// so that the children those had come to the tool and go the same way,
// until none is left (or a second has passed: what SIGKILL cannot end at
// once is left to itself). Safe in a signal handler.
void plat_end_children();
