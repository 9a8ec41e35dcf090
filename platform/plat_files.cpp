// Files on POSIX descriptors. Every open is binary; a directory cannot be
// opened as a file (DOS refused that too); new files get 0666 less the umask.
// DOS names ignore case, so an existing file is found by its name as given
// or else component by component, each component being the entry of its
// directory that matches it ignoring ASCII case.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (fold(*a) != fold(*b)) return false;
    return *a == *b;
}

bool entry_exists(const std::string& name) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
}

// The entry of directory dir ("" for the current one, else ending in '/')
// that stands for component: itself when it exists, else the first in byte
// order that matches it ignoring case; empty when there is none. Several
// entries can differ only in case; taking the first in byte order makes the
// same tree always give the same file.
std::string find_entry(const std::string& dir, const std::string& component) {
    if (entry_exists(dir + component)) return component;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr) return std::string();
    std::string best;
    while (dirent* e = ::readdir(d))
        if (same_ignoring_case(e->d_name, component.c_str()) && (best.empty() || e->d_name < best))
            best = e->d_name;
    ::closedir(d);
    return best;
}

// Resolves every component of the path; once one cannot be found, the rest
// is kept as given (nothing below a missing entry can exist).
std::string resolve_components(const std::string& given) {
    std::string out;
    bool found = true;
    std::size_t i = 0;
    while (i < given.size()) {
        std::size_t j = given.find('/', i);
        if (j == std::string::npos) j = given.size();
        const std::string component = given.substr(i, j - i);
        if (!component.empty()) {
            std::string entry = found ? find_entry(out, component) : std::string();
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

std::string plat_resolve(const char* name) {
    if (name == nullptr) return std::string();
    std::string given(name);
    if (given.empty()) return given;
    if (const std::string* typed = given_form(given)) return *typed;
    if (entry_exists(given)) return given;
    return resolve_components(given);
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

bool plat_exists(const char* name) {
    if (name == nullptr || *name == '\0') return false;
    struct stat st;
    return ::stat(plat_resolve(name).c_str(), &st) == 0;
}

int plat_remove(const char* name) {
    if (name == nullptr || *name == '\0') return -1;
    return ::unlink(plat_resolve(name).c_str()) == 0 ? 0 : -1;
}
