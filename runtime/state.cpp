// Module state: the list of registered resets.
#include "state.h"

namespace {

// The registered resets, in the order of registration. Both are set before
// any constructor runs.
constinit const state_resetter* first_resetter = nullptr;
constinit const state_resetter** resetter_end = &first_resetter;

}  // namespace

state_resetter::state_resetter(void (*reset)()) : reset_(reset) {
    *resetter_end = this;
    resetter_end = &next_;
}

void state_reset() {
    for (const state_resetter* r = first_resetter; r != nullptr; r = r->next_) r->reset_();
}
