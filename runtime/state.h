// Module state: every module that keeps global state registers one reset
// that puts it back to how a process starts, with a static state_resetter in
// its own file; state_reset runs them all, in the order of registration. A
// process that runs more than one tool session (the tests) starts each with
// it.
#pragma once

class state_resetter {
public:
    // Links itself at the end of the list: registering allocates nothing
    // and calls nothing, so a tool's start pays almost nothing for it.
    explicit state_resetter(void (*reset)());
    state_resetter(const state_resetter&) = delete;
    state_resetter& operator=(const state_resetter&) = delete;

private:
    friend void state_reset();
    void (*const reset_)();
    mutable const state_resetter* next_ = nullptr;
};
void state_reset();
