// Definitions by name, for the converters' look-ups (fields and indexes of a
// record, items of a page).
//
// A name entered twice keeps its first definition, which is the one a
// look-up finds, as a walk of the definitions in order would. The table
// keeps no copy of a name: each entry views the name inside its definition,
// so a definition must stay where it is, with its name unchanged, until the
// table is cleared. The converters' lists never move a record once it is
// there and never free one before the end of the run.
#pragma once

#include <string_view>
#include <unordered_map>

#include "jmp.h"
#include "mem.h"

template <class T>
class gen_names {
public:
    // Enters def under name, unless the name is taken; false when there is
    // no memory for the entry (a failure the caller reports).
    bool add(std::string_view name, T* def) {
        return mem_try([&] { map_.try_emplace(name, def); });
    }

    // Enters def under name unless the name is taken, in one look-up: the
    // first definition of the name (def itself when the name is new), or
    // null when there is no memory for the entry.
    T* first(std::string_view name, T* def) {
        T* found = nullptr;
        if (!mem_try([&] { found = map_.try_emplace(name, def).first->second; })) return nullptr;
        return found;
    }

    // The first definition of the name, or null. Allocates nothing.
    T* find(std::string_view name) const {
        const auto it = map_.find(name);
        return it == map_.end() ? nullptr : it->second;
    }

    void clear() { map_.clear(); }

private:
    std::unordered_map<std::string_view, T*> map_;
};
