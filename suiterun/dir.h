// Directory scan: walks a directory entry by entry, optionally descending
// into its subdirectories, and hands back the plain files whose names match
// a wildcard pattern. The scan keeps its own stack of open directory levels
// on the heap, so a walk needs no recursion in the caller. Paths use '/'
// as the separator ('\' and ':' end a directory part too); the entries of a
// directory come in byte order of their names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "plat.h"

struct dir_scan;
using dir_hook = void (*)(dir_scan*);

// One open directory.
struct dir_level {
    std::unique_ptr<dir_level> up;  // the level above (owned: it outlives this one)
    plat_find find;                 // the enumeration and its current entry
    std::string directory;          // ending in a separator, or empty for the current directory
    std::int16_t first = 0;         // 1 until the first entry has been asked for
};

// The scan record, owned by the caller.
struct dir_scan {
    std::unique_ptr<dir_level> top;  // the deepest open level
    std::uint16_t depth = 0;         // number of open levels
    std::int16_t entered = 0;        // the last step opened a level below the first
    std::int16_t left = 0;           // the last step finished at least one level
    std::int16_t done = 0;           // no level remains: the walk is over
    std::int16_t recurse = 0;        // descend into subdirectories
    dir_hook leave = nullptr;        // called when a level below the first is finished
    std::string path;                // directory of the next level to open
    std::int16_t newlevel = 0;       // the next step opens a level for path

    dir_scan() = default;
    dir_scan(const dir_scan&) = delete;
    dir_scan& operator=(const dir_scan&) = delete;
    ~dir_scan();
};

// Prepares a walk of the directory part of path (of path itself when it
// names a directory and holds no wildcard). Always 0.
std::int16_t dir_open(dir_scan* scan, const char* path, std::int16_t recurse);
// Moves to the next entry of any kind: 0, or 1 when a level could not be
// allocated (the scan is then closed).
std::int16_t dir_step(dir_scan* scan);
// Moves to the next plain file whose upper-cased name matches pattern: 0 on
// a match or when the walk is over (done set), 1 when dir_step answered 1.
std::int16_t dir_next(dir_scan* scan, const char* pattern);
// The current entry's path: its level's directory followed by its name.
void dir_path(const dir_scan* scan, std::string& out);
// Frees every open level, deepest first.
void dir_close(dir_scan* scan);
