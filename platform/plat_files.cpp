// Files on POSIX descriptors. Every open is binary; a directory cannot be
// opened as a file (DOS refused that too); new files get 0666 less the umask.
// DOS names ignore case, so an existing file is found by its name as given
// or else component by component, each component being the entry of its
// directory that matches it ignoring ASCII case.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_lookup.h"

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool entry_exists(const std::string& name) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
}

// Compares two names by their upper-cased forms.
int folded_compare(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto fa = static_cast<unsigned char>(fold(a[i]));
        const auto fb = static_cast<unsigned char>(fold(b[i]));
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return 0;
}

// Orders names by their upper-cased form, and names of one form in byte
// order, so that the first of a form is the first in byte order.
bool folded_less(const std::string& a, const std::string& b) {
    const int c = folded_compare(a, b);
    return c != 0 ? c < 0 : a < b;
}

// One directory's listing: its entries in folded order, and the status of
// the directory it was taken from.
struct listing {
    std::string dir;  // "" for the current directory, else ending in '/'
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec changed {};
    std::vector<std::string> names;
    // A program ran since the listing was last confirmed: what it made may
    // be missing here.
    bool after_child = false;
    // Confirmed current just before a program started.
    bool current_at_start = false;
};

constexpr std::size_t kept_listings = 8;

std::vector<listing>& listings() {
    static std::vector<listing> kept;
    return kept;
}

bool same_state(const listing& l, const struct stat& st) {
    return l.device == st.st_dev && l.inode == st.st_ino && l.changed.tv_sec == st.st_mtim.tv_sec &&
           l.changed.tv_nsec == st.st_mtim.tv_nsec;
}

void take_state(listing& l, const struct stat& st) {
    l.device = st.st_dev;
    l.inode = st.st_ino;
    l.changed = st.st_mtim;
}

bool dir_status(const std::string& dir, struct stat& st) {
    return ::stat(dir.empty() ? "." : dir.c_str(), &st) == 0;
}

listing* kept_listing(const std::string& dir) {
    for (listing& l : listings())
        if (l.dir == dir) return &l;
    return nullptr;
}

// Keeps a listing, the oldest one going when there are too many.
listing* keep(const std::string& dir, const struct stat& before, std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), folded_less);
    auto& kept = listings();
    listing* l = kept_listing(dir);
    if (l == nullptr) {
        if (kept.size() >= kept_listings) kept.erase(kept.begin());
        kept.emplace_back();
        l = &kept.back();
        l->dir = dir;
    }
    take_state(*l, before);
    l->names = std::move(names);
    l->after_child = false;
    l->current_at_start = false;
    return l;
}

// Reads the directory whole; null when it cannot be read.
listing* read_listing(const std::string& dir) {
    struct stat before;
    if (!dir_status(dir, before)) return nullptr;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return nullptr;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(d)) names.emplace_back(e->d_name);
    ::closedir(d);
    return keep(dir, before, std::move(names));
}

// The entry that matches the component ignoring case, first in byte order.
const std::string* listed(const listing& l, const std::string& component) {
    const auto it = std::lower_bound(
        l.names.begin(), l.names.end(), component,
        [](const std::string& a, const std::string& b) { return folded_compare(a, b) < 0; });
    return it != l.names.end() && folded_compare(*it, component) == 0 ? &*it : nullptr;
}

// How a lookup that finds nothing in a listing kept across a program is
// taken: as the answer (a deletion) or as a reason to read again.
enum class trust { listing, disk };

// The entry of directory dir ("" for the current one, else ending in '/')
// that stands for component: itself when it exists, else the first in byte
// order that matches it ignoring case; empty when there is none. Several
// entries can differ only in case; taking the first in byte order makes the
// same tree always give the same file.
std::string find_entry(const std::string& dir, const std::string& component, trust how) {
    if (entry_exists(dir + component)) return component;
    struct stat now;
    if (!dir_status(dir, now)) return std::string();
    listing* l = kept_listing(dir);
    if (l != nullptr && !same_state(*l, now)) l = nullptr;
    if (l != nullptr) {
        if (const std::string* name = listed(*l, component)) return *name;
        if (!l->after_child || how == trust::listing) return std::string();
    }
    l = read_listing(dir);
    if (l == nullptr) return std::string();
    const std::string* name = listed(*l, component);
    return name != nullptr ? *name : std::string();
}

// Resolves every component of the path; once one cannot be found, the rest
// is kept as given (nothing below a missing entry can exist).
std::string resolve_components(const std::string& given, trust how) {
    std::string out;
    bool found = true;
    std::size_t i = 0;
    while (i < given.size()) {
        std::size_t j = given.find('/', i);
        if (j == std::string::npos) j = given.size();
        const std::string component = given.substr(i, j - i);
        if (!component.empty()) {
            std::string entry = found ? find_entry(out, component, how) : std::string();
            if (entry.empty()) {
                found = false;
                entry = component;
            }
            out += entry;
        }
        if (j < given.size()) out += '/';
        i = j + 1;
    }
    return out;
}

std::string upper(std::string s) {
    for (char& c : s) c = fold(c);
    return s;
}

// The names the tool was given, by their upper-cased form.
std::unordered_multimap<std::string, std::string>& given_names() {
    static std::unordered_multimap<std::string, std::string> names;
    return names;
}

// The given name whose upper-cased form the name is, when it is another
// name and exists; null otherwise.
const std::string* given_form(const std::string& name) {
    const auto range = given_names().equal_range(name);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second != name && entry_exists(it->second)) return &it->second;
    return nullptr;
}

}  // namespace

void plat_given_add(const char* name) {
    if (name == nullptr || *name == '\0') return;
    const std::string typed(name);
    std::string key = upper(typed);
    const auto range = given_names().equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == typed) return;
    given_names().emplace(std::move(key), typed);
}

namespace {

std::string resolve(const char* name, trust how) {
    if (name == nullptr) return std::string();
    std::string given(name);
    if (given.empty()) return given;
    if (const std::string* typed = given_form(given)) return *typed;
    if (entry_exists(given)) return given;
    return resolve_components(given, how);
}

}  // namespace

std::string plat_resolve(const char* name) { return resolve(name, trust::disk); }

void plat_lookup_store(const std::string& dir, const struct stat& before, const std::vector<std::string>& names) {
    keep(dir, before, names);
}

void plat_lookup_child_start() {
    for (listing& l : listings()) {
        struct stat now;
        l.current_at_start = dir_status(l.dir, now) && same_state(l, now);
    }
}

void plat_lookup_child_end() {
    for (listing& l : listings()) {
        struct stat now;
        if (!l.current_at_start || !dir_status(l.dir, now)) continue;
        take_state(l, now);
        l.after_child = true;
        l.current_at_start = false;
    }
}

std::string plat_resolve_dir(const char* name) {
    if (name == nullptr) return std::string();
    const std::string given(name);
    const std::size_t slash = given.rfind('/');
    if (slash == std::string::npos) return given;
    const std::string dir = given.substr(0, slash + 1);
    return plat_resolve(dir.c_str()) + given.substr(slash + 1);
}

namespace {

// The open flags of a mode.
int open_flags(plat_open_mode mode) {
    switch (mode) {
    case plat_open_mode::read: return O_CLOEXEC | O_RDONLY;
    case plat_open_mode::write: return O_CLOEXEC | O_WRONLY | O_CREAT | O_TRUNC;
    case plat_open_mode::append: return O_CLOEXEC | O_WRONLY | O_APPEND | O_CREAT;
    case plat_open_mode::readwrite: return O_CLOEXEC | O_RDWR | O_CREAT | O_TRUNC;
    }
    return O_CLOEXEC | O_RDONLY;
}

}  // namespace

int plat_open_flags(const std::string& path, int flags, struct stat& st) {
    int h;
    do {
        h = ::open(path.c_str(), flags, 0666);
    } while (h < 0 && errno == EINTR);
    if (h < 0) return -1;
    if (::fstat(h, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(h);
        errno = EISDIR;
        return -1;
    }
    return h;
}

// ---- emptying in the background ---------------------------------------------

namespace {

// One emptying under way: the thread that does it sets done (and error) as
// it ends. Both sides hold it, so that neither outlives what it touches.
struct emptying {
    int handle = -1;
    int error = 0;
    std::atomic<bool> done{false};
};

// The emptyings not yet waited for, by handle; touched by the main thread
// only.
std::vector<std::shared_ptr<emptying>>& emptyings() {
    static std::vector<std::shared_ptr<emptying>> list;
    return list;
}

int truncate_now(int handle) {
    int r;
    do {
        r = ::ftruncate(handle, 0);
    } while (r != 0 && errno == EINTR);
    return r == 0 ? 0 : errno;
}

extern "C" void* empty_in_background(void* arg) {
    const std::unique_ptr<std::shared_ptr<emptying>> held(static_cast<std::shared_ptr<emptying>*>(arg));
    emptying& job = **held;
    job.error = truncate_now(job.handle);
    job.done.store(true, std::memory_order_release);
    job.done.notify_all();
    return nullptr;
}

// What a use of a handle waits for: its own emptying, or (before a write)
// every emptying under way, as two handles may name one file by different
// paths and no byte may go into it before its emptying is done.
enum class wait_for { own, all };

// Waits as asked; false (errno set) when the handle's own emptying failed.
// A failed emptying stays entered, so that every later use of its handle
// fails too, until the handle is closed (forget).
bool settle(int handle, wait_for scope, bool forget = false) {
    auto& list = emptyings();
    if (list.empty()) return true;
    bool ok = true;
    for (auto it = list.begin(); it != list.end();) {
        emptying& job = **it;
        const bool mine = job.handle == handle;
        if (!mine && scope == wait_for::own) {
            ++it;
            continue;
        }
        job.done.wait(false, std::memory_order_acquire);
        if (job.error == 0) {
            it = list.erase(it);
            continue;
        }
        if (mine) {
            errno = job.error;
            ok = false;
            if (forget) {
                it = list.erase(it);
                continue;
            }
        }
        ++it;
    }
    return ok;
}

// At the end of the process, and before a fork, every file is empty that
// is to be: a handle that was never closed is waited for too, and a child
// never shares a file whose emptying is under way.
extern "C" void settle_all() { settle(-1, wait_for::all); }

// Starts the emptying on a thread of its own (a small stack, every signal
// held back, so that handlers run on the main thread); false when no thread
// could be had.
bool start_emptying(int handle) {
    // The list is made before the exit duty is entered, so that it is still
    // there when that duty runs.
    auto& list = emptyings();
    static const bool registered =
        std::atexit(settle_all) == 0 && ::pthread_atfork(settle_all, nullptr, nullptr) == 0;
    if (!registered) return false;
    auto job = std::make_shared<emptying>();
    job->handle = handle;
    auto arg = std::make_unique<std::shared_ptr<emptying>>(job);
    // Entered before the thread starts, so that nothing on the handle can
    // miss it.
    list.push_back(job);

    bool started = false;
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) == 0) {
        ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        ::pthread_attr_setstacksize(&attr, 256 * 1024);
        sigset_t all;
        sigset_t saved;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &saved);
        pthread_t thread;
        started = ::pthread_create(&thread, &attr, empty_in_background, arg.get()) == 0;
        ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        ::pthread_attr_destroy(&attr);
    }
    if (!started) {
        list.pop_back();
        return false;
    }
    arg.release();  // the thread owns it now
    return true;
}

}  // namespace

bool plat_empty(int handle, const std::string& path, const struct stat& st) {
    // A device or a FIFO has no contents to drop.
    if (!S_ISREG(st.st_mode)) return true;
    struct stat link;
    const bool alone = st.st_size > 0 && st.st_nlink == 1 && ::lstat(path.c_str(), &link) == 0 &&
                       !S_ISLNK(link.st_mode);
    // Another name of the file (the input, say) must see it emptied at once,
    // as it would have been by the open.
    if (alone && start_emptying(handle)) return true;
    const int error = truncate_now(handle);
    if (error == 0) return true;
    errno = error;
    return false;
}

int plat_open(const char* name, plat_open_mode mode) {
    if (name == nullptr) return -1;
    // Reading and appending go to the file as found ignoring case; creating
    // finds only the directory so, and makes the file under the name given.
    const bool existing = mode == plat_open_mode::read || mode == plat_open_mode::append;
    const std::string path = existing ? plat_resolve(name) : plat_resolve_dir(name);
    struct stat st;
    return plat_open_flags(path, open_flags(mode), st);
}

long plat_read(int handle, void* buf, std::size_t n) {
    if (!settle(handle, wait_for::own)) return -1;
    for (;;) {
        ssize_t r = ::read(handle, buf, n);
        if (r >= 0) return static_cast<long>(r);
        if (errno != EINTR) return -1;
    }
}

long plat_write(int handle, const void* buf, std::size_t n) {
    // Short writes (pipes, signals) are carried on; any error is a failure,
    // even after part of the data went out, so it is never taken for success.
    if (plat_write_fault()) {
        errno = ENOSPC;
        return -1;
    }
    if (!settle(handle, wait_for::all)) return -1;
    const char* p = static_cast<const char*>(buf);
    std::size_t done = 0;
    while (done < n) {
        ssize_t w = ::write(handle, p + done, n - done);
        if (w > 0) {
            done += static_cast<std::size_t>(w);
        } else if (w < 0 && errno == EINTR) {
            continue;
        } else {
            return -1;
        }
    }
    return static_cast<long>(done);
}

long plat_seek(int handle, long offset) {
    if (!settle(handle, wait_for::own) || offset < 0) return -1;
    off_t r = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
    return r < 0 ? -1 : static_cast<long>(r);
}

int plat_close(int handle) {
    const bool emptied = settle(handle, wait_for::own, true);
    // On Linux the descriptor is gone even when close reports EINTR.
    if (::close(handle) != 0 && errno != EINTR) return -1;
    return emptied ? 0 : -1;
}

bool plat_file_identity(int handle, plat_file_key* key) {
    struct stat st;
    if (key == nullptr || ::fstat(handle, &st) != 0) return false;
    key->device = static_cast<std::uint64_t>(st.st_dev);
    key->file = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool plat_exists(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    struct stat st;
    return ::stat(plat_resolve(name).c_str(), &st) == 0;
}

int plat_remove(const char* name) {
    if (name == nullptr || *name == '\0') return -1;
    const std::string path = resolve(name, trust::listing);
    // A listing that is current before the deletion stays so after it,
    // less the entry.
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    listing* l = kept_listing(dir);
    struct stat st;
    if (l != nullptr && !(dir_status(dir, st) && same_state(*l, st))) l = nullptr;
    if (::unlink(path.c_str()) != 0) return -1;
    if (l != nullptr && dir_status(dir, st)) {
        const std::string entry = path.substr(dir.size());
        const auto it = std::lower_bound(l->names.begin(), l->names.end(), entry, folded_less);
        if (it != l->names.end() && *it == entry) l->names.erase(it);
        take_state(*l, st);
    }
    return 0;
}

bool plat_samefile(int handle, const char* name) {
    if (name == nullptr || *name == '\0') return false;
    struct stat open_st;
    struct stat named_st;
    // The name as a create would open it: its directory part found ignoring
    // case, so SUB/a.src meets sub/a.src.
    if (::fstat(handle, &open_st) != 0 || ::stat(plat_resolve_dir(name).c_str(), &named_st) != 0)
        return false;
    return open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

bool plat_isregular(int handle) {
    struct stat st;
    return ::fstat(handle, &st) == 0 && S_ISREG(st.st_mode);
}
