// Output files: what an output name leads to, the temporary a regular output
// is written to, and putting it under its target's name.
//
// The name is followed link by link here, under the rule the kernel's
// fs.protected_symlinks applies (whatever that setting is): in a sticky
// directory that others may write, a link is only followed when it belongs
// to the user or to the directory's owner. Otherwise another user could
// plant a link where a tool writes (a shared build directory under /tmp)
// and have it overwrite any file the user may write, root's included.
//
// A regular output is written to a temporary in the target's directory, so
// that the rename that commits it stays on one file system and is atomic.
// Where the file system has unnamed files (O_TMPFILE), the temporary has no
// name until the commit gives it one just before the rename; elsewhere it
// has one from the start. The name is short and of a fixed length,
// ".pctools-HHHHHHHH-S.tmp" (H: a hash of the output's name, S: one of a few
// slots), so that any output name a directory can hold works; and the run
// holds a lock on its temporary while it lives, which the system lets go
// when the run ends, however it ends. A run of the same output removes the
// temporaries no run holds any more (left by a run killed with SIGKILL, or
// by a signal the tools do not catch) before it writes.
//
// An output that is the caller's open file (a name through /proc's
// descriptor links: /dev/stdout, /dev/fd/N, /proc/self/fd/N) or that is no
// regular file (a device, a FIFO, a pipe, a socket) is written where it is:
// opened by its name, never replaced and never deleted.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "plat.h"
#include "plat_internal.h"
#include "plat_seam.h"

namespace {

constexpr int max_links = 40;  // as the kernel's own limit on a path
constexpr unsigned temp_slots = 16;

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

std::string join(const std::string& dir, const std::string& entry) {
    if (dir.empty()) return entry;
    return dir.back() == '/' ? dir + entry : dir + "/" + entry;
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

// The kernel's rule for following a link (fs.protected_symlinks): not in a
// sticky directory that others may write, unless the link is the user's or
// the directory owner's.
bool may_follow(const std::string& dir, const struct stat& link) {
    struct stat d;
    if (::stat(dir.empty() ? "." : dir.c_str(), &d) != 0) return false;
    if ((d.st_mode & S_ISVTX) == 0 || (d.st_mode & S_IWOTH) == 0) return true;
    return link.st_uid == ::geteuid() || link.st_uid == d.st_uid;
}

// Whether the link is one of /proc's descriptor links (/proc/PID/fd/N, and
// the same under task/TID), which lead to an open file whatever the text
// they read as ("pipe:[1234]", or a path that may be gone).
bool descriptor_link(const std::string& link) {
    if (base_of(dir_of(link)) != "fd") return false;
    const int h = ::open(link.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (h < 0) return false;
    struct statfs fs;
    const bool proc = ::fstatfs(h, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
    ::close(h);
    return proc;
}

// Where a name leads, every link along it followed as the kernel would.
struct walk {
    std::string end;        // the path with no link left in it (its last entry may not exist)
    bool via_link = false;  // the name's last entry is a link
    bool open_file = false; // it goes through a descriptor link: end is the name itself
};

// False (errno set) for a loop of links, or a link the rule does not let
// be followed (EACCES, as the kernel answers).
bool follow(const std::string& name, walk& w) {
    std::vector<std::string> todo;  // the entries still to walk, the next one last
    const auto push = [&todo](const std::string& path) {
        std::size_t end = path.size();
        while (end > 0) {
            const std::size_t slash = path.rfind('/', end - 1);
            const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
            if (end > from) todo.push_back(path.substr(from, end - from));
            if (slash == std::string::npos) break;
            end = slash;
        }
    };
    std::string done = !name.empty() && name[0] == '/' ? "/" : "";
    push(name);
    int hops = 0;
    while (!todo.empty()) {
        const std::string entry = std::move(todo.back());
        todo.pop_back();
        const bool last = todo.empty();
        if (entry == ".") continue;
        const std::string here = join(done, entry);
        struct stat st;
        if (entry == ".." || ::lstat(here.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            // A directory, a file, or nothing (then nothing below it exists
            // either): the entries before hold no link, so ".." is the
            // directory above as the kernel finds it too.
            done = here;
            continue;
        }
        if (last) w.via_link = true;
        if (descriptor_link(here)) {
            w.open_file = true;
            w.end = name;
            return true;
        }
        if (!may_follow(done, st)) {
            errno = EACCES;
            return false;
        }
        if (++hops > max_links) {
            errno = ELOOP;
            return false;
        }
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(here.c_str(), to.data(), to.size());
        if (n < 0) return false;
        to.resize(static_cast<std::size_t>(n));
        if (!to.empty() && to[0] == '/') done = "/";
        push(to);
    }
    w.end = done.empty() ? "." : done;
    return true;
}

// Whether new entries of the directory could never be renamed or deleted
// again (an append-only or immutable directory): a temporary made there
// would outlive the run.
bool entries_stay(const std::string& dir) {
    const int h = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (h < 0) return false;
    int flags = 0;
    const bool stay = ::ioctl(h, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0;
    ::close(h);
    return stay;
}

// The temporaries of an output: a few fixed names beside the target, by a
// hash of the target's name (FNV-1a), so that a run finds what an earlier
// run of the same output left.
std::string temp_name(const std::string& target, unsigned slot) {
    std::uint32_t h = 2166136261u;
    for (const char c : base_of(target)) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    static constexpr char hex[] = "0123456789abcdef";
    std::string name = "/.pctools-00000000-0.tmp";
    for (int i = 0; i < 8; ++i) name[static_cast<std::size_t>(17 - i)] = hex[(h >> (4 * i)) & 0xF];
    name[19] = hex[slot & 0xF];
    return dir_of(target) + name;
}

bool same_inode(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Deletes the temporaries of the output that no living run holds: each run
// holds a lock on its own (flock), and the system lets it go when the run
// ends. Only a regular file whose lock can be taken goes, and only while
// its name still leads to the file that was locked.
void clear_stale(const std::string& target) {
    for (unsigned slot = 0; slot < temp_slots; ++slot) {
        const std::string name = temp_name(target, slot);
        struct stat st;
        if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const int h = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (h < 0) continue;
        struct stat opened;
        struct stat again;
        if (::fstat(h, &opened) == 0 && same_inode(opened, st) && ::flock(h, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(name.c_str(), &again) == 0 && same_inode(again, opened))
            ::unlink(name.c_str());
        ::close(h);
    }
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

// A new temporary for the output, locked: unnamed where the file system
// can, else under the first free temporary name (set in o->temp). The
// handle, or -1.
int make_temporary(plat_output* o) {
    clear_stale(o->target);
    if (can_link_unnamed() && !plat_hooks.named_temporaries) {
        const int h = open_output(dir_of(o->target), O_TMPFILE | O_WRONLY | O_CLOEXEC);
        if (h >= 0) {
            // Where the file system has no locks, a temporary is never
            // taken for a stale one either: clear_stale needs the lock.
            ::flock(h, LOCK_EX | LOCK_NB);
            return h;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    }
    for (unsigned slot = 0; slot < temp_slots; ++slot) {
        std::string name = temp_name(o->target, slot);
        const int h = open_output(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC);
        if (h < 0) {
            if (errno == EEXIST) continue;  // another run's
            return -1;
        }
        // Another run may have found the new file before it was locked and
        // be deleting it as stale: then it is left to that run.
        struct stat mine;
        struct stat named;
        const bool locked = ::flock(h, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && ::fstat(h, &mine) == 0 && ::lstat(name.c_str(), &named) == 0 && same_inode(mine, named)) {
            o->temp = std::move(name);
            return h;
        }
        ::close(h);
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

int plat_output_find(const char* name, plat_output* o) {
    *o = plat_output{};
    if (name == nullptr || *name == '\0') {
        errno = ENOENT;
        return -1;
    }
    o->path = plat_resolve_dir(name);
    walk w;
    if (!follow(o->path, w)) return -1;
    const std::string& end = w.end;
    struct stat st;
    o->existed = ::stat(end.c_str(), &st) == 0;
    // Only a name that does not exist yet may be made: one that cannot be
    // looked up (too long, under a file, in a directory the user may not
    // search) is refused now, not at the commit.
    if (!o->existed && (w.open_file || errno != ENOENT)) return -1;
    if (o->existed) {
        o->key = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
        o->mode = static_cast<unsigned>(st.st_mode & 0777);
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (w.open_file || !S_ISREG(st.st_mode)) {
            // The caller's open file, a device, a FIFO: written where it
            // is, and never deleted, nor the link that leads to it.
            o->in_place = true;
            o->by_name = w.open_file;
            o->target = end;
            o->path.clear();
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
    if (w.via_link && !may_change_entry(dir_of(o->path), o->path)) return -1;
    if (entries_stay(dir.get())) {
        errno = EPERM;
        return -1;
    }
    return 0;
}

int plat_output_start(plat_output* o) {
    if (o->in_place) {
        // The caller's open file is opened again by its name, which the
        // system follows to it, and truncated as any output is; a device
        // or a FIFO by the path found, and no link in its place.
        const int flags = o->by_name ? O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC
                                     : O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
        o->handle = open_output(o->target, flags);
        if (o->handle < 0) return -1;
        plat_file_key now{};
        if (!plat_file_identity(o->handle, &now) || !(now == o->key)) {
            // Another file took its place since it was found.
            ::close(o->handle);
            o->handle = -1;
            errno = EAGAIN;
            return -1;
        }
        return 0;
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
        // The unnamed temporary gets a temporary name first: a link cannot
        // replace an existing name, a rename can.
        const std::string proc = "/proc/self/fd/" + std::to_string(o->handle);
        for (unsigned slot = 0;; ++slot) {
            if (slot == temp_slots) {
                errno = EEXIST;
                return -1;
            }
            std::string name = temp_name(o->target, slot);
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                o->temp = std::move(name);
                break;
            }
            if (errno != EEXIST) return -1;
        }
    }
    const int h = o->handle;
    o->handle = -1;
    if (o->in_place) {
        if (::close(h) != 0 && errno != EINTR) return -1;
        return 0;
    }
    // The lock stays on the temporary until it has its target's name (a
    // second handle holds it), so that no other run takes it for a stale
    // one meanwhile. Write errors of some file systems (NFS) are only told
    // at the close, which the first handle's close is.
    const int lock = ::fcntl(h, F_DUPFD_CLOEXEC, 0);
    int error = 0;
    if (::close(h) != 0 && errno != EINTR) error = errno;
    else if (::rename(o->temp.c_str(), o->target.c_str()) != 0) error = errno;
    if (lock >= 0) ::close(lock);
    if (error != 0) {
        errno = error;
        return -1;
    }
    o->temp.clear();
    return 0;
}

void plat_output_discard(plat_output* o) {
    // The name goes while the lock still holds it.
    if (!o->temp.empty()) ::unlink(o->temp.c_str());
    o->temp.clear();
    if (o->handle >= 0) ::close(o->handle);
    o->handle = -1;
}
