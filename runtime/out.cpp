// The outputs of a run (the rules are in out.h).
//
// The list of outputs and tracked names is what a termination signal's
// handler walks, so it only changes while the termination signals are held
// back, and the handler's walk calls nothing but unlink.
#include "out.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "jmp.h"
#include "plat.h"
#include "state.h"
#include "mem.h"

namespace {

constexpr std::size_t block_size = 65536;

struct output {
    plat_output file;
    std::unique_ptr<char[]> block;
    std::size_t count = 0;  // bytes waiting in the block
    bool failed = false;    // a write failed
    bool placed = false;    // committed under its name
};

struct tracked {
    std::string name;  // as given, for out_untrack
    std::string path;  // as deleted
};

std::vector<std::unique_ptr<output>> outputs;
std::vector<std::unique_ptr<tracked>> tracks;
std::vector<plat_file_key> inputs;

// Holds the termination signals back for its lifetime.
class held {
public:
    held() { plat_hold_signals(); }
    ~held() { plat_release_signals(); }
    held(const held&) = delete;
    held& operator=(const held&) = delete;
};

// Deletes what a failed run must not leave: the temporaries, then the
// names. Safe in a signal handler: it reads the list and calls unlink.
void remove_all() {
    for (const auto& o : outputs)
        if (!o->file.temp.empty()) plat_unlink_exact(o->file.temp.c_str());
    for (const auto& o : outputs) {
        if (!o->file.path.empty()) plat_unlink_exact(o->file.path.c_str());
        // A file that a committed output made through a link is the run's too.
        if (o->placed && !o->file.existed && !o->file.in_place) plat_unlink_exact(o->file.target.c_str());
    }
    for (const auto& t : tracks) plat_unlink_exact(t->path.c_str());
}

// At the end of the process, temporaries that nobody committed or abandoned
// go; the names are left as they are.
void discard_temporaries() {
    held h;
    for (const auto& o : outputs) plat_output_discard(&o->file);
    outputs.clear();
}

void listen() {
    static const bool registered = [] {
        plat_termination_duty(remove_all);
        return std::atexit(discard_temporaries) == 0;
    }();
    (void)registered;
}

// Room for one more entry in a list that the handler walks. Growing the
// list moves it, so that happens while the signals are held back too.
template <class List>
bool room_for_one(List& list) {
    held h;
    return mem_try_uncounted([&] { list.reserve(list.size() + 1); });
}

bool drain(output& o) {
    const std::size_t n = o.count;
    o.count = 0;
    if (o.failed) return false;
    if (n > 0 && plat_write(o.file.handle, o.block.get(), n) != static_cast<long>(n)) o.failed = true;
    return !o.failed;
}

bool same_file(const plat_output& a, const plat_output& b) {
    return a.target == b.target || (a.existed && b.existed && a.key == b.key);
}

void reset() {
    discard_temporaries();
    held h;
    tracks.clear();
    inputs.clear();
}

const state_resetter out_resetter{reset};

}  // namespace

int out_create(const char* name) {
    listen();
    auto o = std::unique_ptr<output>(new (std::nothrow) output);
    if (o) o->block.reset(new (std::nothrow) char[block_size]);
    if (!o || !o->block || !room_for_one(outputs)) {
        errno = ENOMEM;
        return -1;
    }
    if (plat_output_find(name, &o->file) != 0) return -1;
    for (const plat_file_key& k : inputs)
        if (o->file.existed && o->file.key == k) {
            errno = EEXIST;
            return -1;
        }
    for (const auto& earlier : outputs)
        if (same_file(earlier->file, o->file)) {
            errno = EEXIST;
            return -1;
        }
    // A FIFO may wait for its reader: not while the signals are held. A
    // temporary is made and listed in one step, so that no signal finds one
    // that is not on the list.
    if (o->file.in_place && plat_output_start(&o->file) != 0) return -1;
    held h;
    if (!o->file.in_place && plat_output_start(&o->file) != 0) return -1;
    outputs.push_back(std::move(o));
    return static_cast<int>(outputs.size() - 1);
}

void out_input(int handle) {
    plat_file_key k{};
    if (plat_file_identity(handle, &k)) mem_try_uncounted([&] { inputs.push_back(k); });
}

bool out_write(int n, const char* bytes, std::size_t size) {
    if (n < 0 || static_cast<std::size_t>(n) >= outputs.size()) return false;
    output& o = *outputs[static_cast<std::size_t>(n)];
    while (size > 0) {
        if (o.count == block_size && !drain(o)) return false;
        const std::size_t piece = std::min(size, block_size - o.count);
        std::memcpy(o.block.get() + o.count, bytes, piece);
        o.count += piece;
        bytes += piece;
        size -= piece;
    }
    return !o.failed;
}

char* out_extend(int n, std::size_t size) {
    if (n < 0 || static_cast<std::size_t>(n) >= outputs.size() || size > block_size) return nullptr;
    output& o = *outputs[static_cast<std::size_t>(n)];
    if (size > block_size - o.count && !drain(o)) return nullptr;
    if (o.failed) return nullptr;
    char* at = o.block.get() + o.count;
    o.count += size;
    return at;
}

bool out_commit() {
    bool ok = true;
    for (const auto& o : outputs) ok = drain(*o) && ok;
    if (!ok) return false;
    held h;
    for (const auto& o : outputs) {
        if (plat_output_place(&o->file) != 0) return false;
        o->placed = true;
    }
    outputs.clear();
    return true;
}

void out_abandon() {
    held h;
    remove_all();
    for (const auto& o : outputs) plat_output_discard(&o->file);
    outputs.clear();
    tracks.clear();
}

void out_track(const char* name) {
    if (name == nullptr || *name == '\0') return;
    listen();
    auto t = std::unique_ptr<tracked>(new (std::nothrow) tracked);
    if (!t || !mem_try_uncounted([&] {
            t->name = name;
            t->path = plat_resolve_dir(name);
        }) || !room_for_one(tracks))
        return;
    held h;
    tracks.push_back(std::move(t));
}

void out_untrack(const char* name) {
    if (name == nullptr) return;
    held h;
    const auto it = std::find_if(tracks.begin(), tracks.end(), [name](const auto& t) { return t->name == name; });
    if (it != tracks.end()) tracks.erase(it);
}

// Declared for tests only (tests/support/runtime_hooks.h): the outputs listed.
std::size_t out_listed() { return outputs.size(); }
