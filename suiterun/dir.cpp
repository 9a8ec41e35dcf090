// Directory scan over the platform's enumeration, one heap level per open
// directory. A directory entry is reported before its contents: the step
// that meets it only notes the path, and the next step opens the level.
#include "dir.h"

#include "runtime.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

// Takes the top level off the stack and frees it.
void drop_top(dir_scan* scan) {
    std::unique_ptr<dir_level> gone = std::move(scan->top);
    scan->top = std::move(gone->up);
    --scan->depth;
}

}  // namespace

dir_scan::~dir_scan() { dir_close(this); }

std::int16_t dir_open(dir_scan* scan, const char* path, std::int16_t recurse) {
    dir_close(scan);
    scan->depth = 0;
    scan->entered = scan->left = scan->done = 0;
    scan->leave = nullptr;
    scan->recurse = recurse;
    scan->newlevel = 1;

    const std::string given = path != nullptr ? path : "";
    std::size_t cut = 0;
    bool wild = false;
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (is_separator(given[i])) cut = i + 1;
        if (given[i] == '*' || given[i] == '?') wild = true;
    }
    scan->path = given.substr(0, cut);

    // A directory named alone is walked itself.
    if (!given.empty() && !is_separator(given.back()) && !wild && plat_isdir(given.c_str()))
        scan->path = given + '/';
    return 0;
}

std::int16_t dir_step(dir_scan* scan) {
    scan->entered = scan->left = scan->done = 0;

    if (scan->newlevel != 0) {
        scan->newlevel = 0;
        std::unique_ptr<dir_level> level = mem_new<dir_level>();
        if (!level) {
            dir_close(scan);
            return 1;
        }
        level->up = std::move(scan->top);
        scan->top = std::move(level);
        ++scan->depth;
        if (scan->depth > 1) scan->entered = 1;
        scan->top->first = 1;
        scan->top->directory = std::move(scan->path);
        scan->path.clear();
    }

    for (;;) {
        dir_level* level = scan->top.get();
        if (level == nullptr) {
            scan->done = 1;
            return 0;
        }
        int found;
        if (level->first != 0) {
            level->first = 0;
            found = plat_findfirst(&level->find, level->directory.c_str(), plat_attr_dir);
        } else {
            found = plat_findnext(&level->find);
        }
        if (found == 0) break;
        if (scan->leave != nullptr && scan->depth > 1) scan->leave(scan);
        drop_top(scan);
        scan->left = 1;
    }

    // A link to a directory is reported as one but never entered, so a
    // link that leads back up cannot make the walk endless.
    const plat_dirent& e = scan->top->find.entry;
    if (scan->recurse != 0 && (e.attrib & plat_attr_dir) != 0 && !e.link && e.name != "." &&
        e.name != "..") {
        scan->path = scan->top->directory + e.name + '/';
        scan->newlevel = 1;
    }
    return 0;
}

std::int16_t dir_next(dir_scan* scan, const char* pattern) {
    std::string name;
    for (;;) {
        if (dir_step(scan) != 0) return 1;
        if (scan->done != 0) return 0;
        const plat_dirent& e = scan->top->find.entry;
        if ((e.attrib & (plat_attr_dir | plat_attr_volume)) != 0) continue;
        // Names are matched as DOS stored them: upper case.
        name = e.name;
        str_upr(name.data());
        if (str_fnmatch(pattern, name.c_str()) != 0) return 0;
    }
}

void dir_path(const dir_scan* scan, std::string& out) {
    out.clear();
    if (scan->top == nullptr) return;
    out = scan->top->directory + scan->top->find.entry.name;
}

void dir_close(dir_scan* scan) {
    while (scan->top != nullptr) drop_top(scan);
    scan->depth = 0;
}
