// Directory enumeration on opendir/readdir. A directory's entries are read
// whole at the first step and handed out in byte order of their names, since
// Linux lists them in no useful order; "." and ".." are listed like any entry.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

#include "plat.h"
#include "plat_lookup.h"

namespace {

// The attribute byte and link flag of one entry. The entry's type says
// whether it is a directory; a symbolic link counts as one when it leads to
// a directory, and stat decides when the type is not reported.
void classify(const std::string& where, const dirent* e, plat_dirent* out) {
    out->attrib = 0;
    out->link = false;
    unsigned char type = e->d_type;
    const std::string full = where + e->d_name;
    struct stat st;
    if (type == DT_UNKNOWN) {
        if (::lstat(full.c_str(), &st) != 0) return;
        if (S_ISLNK(st.st_mode)) type = DT_LNK;
        else if (S_ISDIR(st.st_mode)) type = DT_DIR;
    }
    if (type == DT_DIR) {
        out->attrib = plat_attr_dir;
    } else if (type == DT_LNK) {
        out->link = true;
        if (::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) out->attrib = plat_attr_dir;
    }
}

// Reads the whole directory; the names also serve the case lookup, so that
// the files of a scan are found without reading the directory again.
bool read_all(plat_find* f, const std::string& where, std::uint8_t mask) {
    const char* at = where.empty() ? "." : where.c_str();
    struct stat before;
    const bool known = ::stat(at, &before) == 0;
    DIR* d = ::opendir(at);
    if (d == nullptr) return false;
    bool ok = true;
    try {
        std::vector<std::string> names;
        while (dirent* e = ::readdir(d)) {
            plat_dirent entry;
            entry.name = e->d_name;
            names.push_back(entry.name);
            classify(where, e, &entry);
            if ((entry.attrib & plat_attr_dir) != 0 && (mask & plat_attr_dir) == 0) continue;
            f->entries.push_back(std::move(entry));
        }
        std::sort(f->entries.begin(), f->entries.end(),
                  [](const plat_dirent& a, const plat_dirent& b) { return a.name < b.name; });
        if (known) plat_lookup_store(where, before, std::move(names));
    } catch (const std::bad_alloc&) {
        ok = false;  // counted as a directory that cannot be read
    }
    ::closedir(d);
    return ok;
}

}  // namespace

int plat_findfirst(plat_find* f, const char* directory, std::uint8_t mask) {
    f->entries.clear();
    f->next = 0;
    f->entry = plat_dirent();
    const std::string where = (directory == nullptr || *directory == '\0') ? std::string() : plat_resolve(directory);
    if (!read_all(f, where, mask)) {
        f->entries.clear();
        return -1;
    }
    return plat_findnext(f);
}

int plat_findnext(plat_find* f) {
    if (f->next >= f->entries.size()) {
        // Used up: the listing is no longer needed.
        f->entries.clear();
        f->entries.shrink_to_fit();
        f->next = 0;
        f->entry = plat_dirent();
        return -1;
    }
    f->entry = std::move(f->entries[f->next++]);
    return 0;
}

bool plat_isdir(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    struct stat st;
    return ::stat(plat_resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
