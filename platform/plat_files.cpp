// Files on POSIX descriptors. Every open is binary; a directory cannot be
// opened as a file (DOS refused that too); new files get 0666 less the umask.
// DOS names ignore case, so an existing file is found by its name as given
// or else component by component, each component being the entry of its
// directory that matches it ignoring ASCII case.
#include <algorithm>
#include <cerrno>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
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

// A directory changed this close to the time it was read may change again
// within the same tick of the file system's clock, which would then not
// show in its change time: such a listing is used once and read again next
// time.
constexpr long racy_ns = 50'000'000;

bool changed_lately(const struct stat& st) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long age = (static_cast<long long>(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000LL +
                          (now.tv_nsec - st.st_mtim.tv_nsec);
    return age < racy_ns;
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
    if (changed_lately(before)) l->changed = {-1, -1};  // matches no directory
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

void plat_lookup_store(const std::string& dir, const struct stat& before, std::vector<std::string> names) {
    keep(dir, before, std::move(names));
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
    if (offset < 0) return -1;
    off_t r = ::lseek(handle, static_cast<off_t>(offset), SEEK_SET);
    return r < 0 ? -1 : static_cast<long>(r);
}

int plat_close(int handle) {
    // On Linux the descriptor is gone even when close reports EINTR.
    if (::close(handle) != 0 && errno != EINTR) return -1;
    return 0;
}

bool plat_file_identity(int handle, plat_file_key* key) {
    struct stat st;
    if (key == nullptr || ::fstat(handle, &st) != 0) return false;
    key->device = static_cast<std::uint64_t>(st.st_dev);
    key->file = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

bool plat_is_terminal(int handle) { return ::isatty(handle) == 1; }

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
