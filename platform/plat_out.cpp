// Output files: what an output name leads to, the temporary a regular output
// is written to, and putting it under its target's name.
//
// The temporary lives in the target's directory, so that the rename that
// commits it stays on one file system and is atomic. Where the file system
// has unnamed files (O_TMPFILE), the temporary has no name at all until the
// commit gives it one, so that a run killed even by SIGKILL leaves nothing;
// elsewhere it has a hidden name, ".NAME.PID.N".
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_seam.h"

namespace {

constexpr int max_links = 40;  // as the kernel's own limit on a path

std::string dir_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the user may make, rename and delete entries of the directory:
// writable and searchable, and, when sticky, the entry (if it exists) or
// the directory is the user's.
bool may_change_entry(const std::string& dir, const std::string& entry) {
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    struct stat d;
    struct stat e;
    if (::stat(dir.c_str(), &d) != 0) return false;
    const uid_t me = ::geteuid();
    if ((d.st_mode & S_ISVTX) == 0 || me == 0 || d.st_uid == me) return true;
    if (::lstat(entry.c_str(), &e) != 0) return true;
    if (e.st_uid == me) return true;
    errno = EPERM;
    return false;
}

// Where a chain of symbolic links ends: the first path that is no link
// (it may not exist). False for a loop.
bool follow_links(std::string& path, bool& via_link) {
    via_link = false;
    for (int hops = 0;; ++hops) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        if (hops == max_links) {
            errno = ELOOP;
            return false;
        }
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), to.data(), to.size());
        if (n < 0) return false;
        to.resize(static_cast<std::size_t>(n));
        path = to.empty() || to[0] == '/' ? to : dir_of(path) + "/" + to;
        via_link = true;
    }
}

// The n-th hidden name for a temporary beside the target.
std::string hidden_name(const std::string& target, unsigned n) {
    return dir_of(target) + "/." + base_of(target) + "." + std::to_string(::getpid()) + "." + std::to_string(n);
}

// Whether unnamed temporaries can be given a name later: that goes through
// the handle's entry in /proc.
bool can_link_unnamed() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Opens as plat_open does (an interrupted open is tried again, a directory
// is refused); the handle, or -1.
int open_output(const std::string& path, int flags) {
    struct stat st;
    return plat_open_flags(path, flags, st);
}

// A new temporary for the output: unnamed where the file system can, else
// under a hidden name (set in o->temp). The handle, or -1.
int make_temporary(plat_output* o) {
    const std::string dir = dir_of(o->target);
    if (can_link_unnamed() && !plat_hooks.named_temporaries) {
        const int h = open_output(dir, O_TMPFILE | O_WRONLY | O_CLOEXEC);
        if (h >= 0) return h;
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    }
    for (unsigned n = 0;; ++n) {
        std::string name = hidden_name(o->target, n);
        const int h = open_output(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC);
        if (h >= 0) {
            o->temp = std::move(name);
            return h;
        }
        if (errno != EEXIST) return -1;
    }
}

}  // namespace

int plat_output_find(const char* name, plat_output* o) {
    *o = plat_output{};
    if (name == nullptr || *name == '\0') {
        errno = ENOENT;
        return -1;
    }
    o->path = plat_resolve_dir(name);
    std::string end = o->path;
    bool via_link = false;
    if (!follow_links(end, via_link)) return -1;
    struct stat st;
    o->existed = ::stat(end.c_str(), &st) == 0;
    if (o->existed) {
        o->key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        o->mode = static_cast<unsigned>(st.st_mode & 0777);
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a FIFO: written where it is and never deleted; a
            // link to it is a name like any other.
            o->in_place = true;
            o->target = end;
            if (!via_link) o->path.clear();
            if (::faccessat(AT_FDCWD, end.c_str(), W_OK, AT_EACCESS) != 0) return -1;
            return 0;
        }
    }
    const std::string base = base_of(end);
    if (base.empty() || base == "." || base == "..") {
        errno = EISDIR;
        return -1;
    }
    const std::unique_ptr<char, decltype(&std::free)> dir(::realpath(dir_of(end).c_str(), nullptr), &std::free);
    if (!dir) return -1;
    o->target = std::string(dir.get()) + (dir.get()[1] == '\0' ? "" : "/") + base;
    if (o->existed && ::faccessat(AT_FDCWD, o->target.c_str(), W_OK, AT_EACCESS) != 0) return -1;
    // The temporary is made and renamed in the target's directory, and a
    // failed run deletes the name in its own.
    if (!may_change_entry(dir.get(), o->target)) return -1;
    if (via_link && !may_change_entry(dir_of(o->path), o->path)) return -1;
    return 0;
}

int plat_output_start(plat_output* o) {
    if (o->in_place) {
        o->handle = open_output(o->target, O_WRONLY | O_CLOEXEC);
        return o->handle < 0 ? -1 : 0;
    }
    o->handle = make_temporary(o);
    if (o->handle < 0) return -1;
    // A regenerated file keeps the permissions it had.
    if (o->existed && ::fchmod(o->handle, static_cast<mode_t>(o->mode)) != 0) {
        const int error = errno;
        plat_output_discard(o);
        errno = error;
        return -1;
    }
    return 0;
}

int plat_output_place(plat_output* o) {
    if (o->handle < 0) return o->in_place ? 0 : -1;
    if (!o->in_place && o->temp.empty()) {
        // The unnamed temporary gets a hidden name first: a link cannot
        // replace an existing name, a rename can.
        const std::string proc = "/proc/self/fd/" + std::to_string(o->handle);
        for (unsigned n = 0;; ++n) {
            std::string name = hidden_name(o->target, n);
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                o->temp = std::move(name);
                break;
            }
            if (errno != EEXIST) return -1;
        }
    }
    const int h = o->handle;
    o->handle = -1;
    // Write errors of some file systems (NFS) are only told at the close.
    if (::close(h) != 0 && errno != EINTR) return -1;
    if (o->in_place) return 0;
    if (::rename(o->temp.c_str(), o->target.c_str()) != 0) return -1;
    o->temp.clear();
    return 0;
}

void plat_output_discard(plat_output* o) {
    if (o->handle >= 0) ::close(o->handle);
    o->handle = -1;
    if (!o->temp.empty()) ::unlink(o->temp.c_str());
    o->temp.clear();
}
