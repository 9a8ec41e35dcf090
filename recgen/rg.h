// recgen: the record definition language and the writers of the four
// generated C sources (.dh header, .da allocation, .dx external, .di
// initialization).
//
// A definition has four sections, each ended by a keyword line: the header
// section (record settings and fields) up to "indexes", the index section up
// to "keys", the key section up to "code", and the code section, copied into
// the initialization file up to the end of the input. Output is written as
// the sections end; the converter frame deletes all of it after any error.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gen.h"
#include "jmp.h"
#include "str.h"

constexpr std::uint16_t rg_namesize = 32;   // names and short values: 31 characters
constexpr std::uint16_t rg_textsize = 140;  // option texts: 139 characters

// Field types, in the order of the link calls of the initialization file.
enum rg_type : std::uint8_t { rg_st, rg_rs, rg_ch, rg_sh, rg_ln, rg_fl, rg_db, rg_dt, rg_tm };
constexpr int rg_ntypes = 9;

// The type codes as written in a definition and in the link calls.
extern const char* const rg_typecode[rg_ntypes];

// Record-level settings. Every text is kept exactly as written, quotes
// included: it goes into the C code unchanged.
struct rg_header {
    char prefix[rg_namesize];
    char file[rg_textsize];
    char desc[rg_textsize];
    char hlp[rg_textsize];
    char rnam[rg_textsize];
    char eabt[rg_textsize];
    char xpfnc[rg_textsize];   // empty: not given
    char demmax[rg_textsize];  // empty: not given
    std::int16_t recsiz;       // 0: no override
    std::int16_t size;         // running sum of the fields' bytes
    std::int16_t count;        // number of field definitions
    bool used[rg_ntypes];      // types that at least one field has
};

struct rg_field {
    char name[rg_namesize];  // lower case
    std::uint8_t namelen;    // characters in name
    rg_type type;
    std::uint8_t number;     // length or width; unused for ch, dt, tm

    std::string_view id() const { return {name, namelen}; }
};

struct rg_index {
    char name[rg_namesize];
    char file[rg_textsize];
    char desc[rg_textsize];
    char bfac[rg_textsize];
    char mksz[rg_textsize];
};

struct rg_keyfld {
    const rg_field* field;
};

struct rg_key {
    char name[rg_namesize];
    const rg_index* index;  // must be given
    // The option texts as written, up to 139 characters each. A key keeps
    // them at their length: most are a few characters, and a definition may
    // hold thousands of keys.
    std::string prefix;
    std::string bufsiz;
    std::string fnc;
    std::string min;
    std::vector<rg_keyfld> fields;  // in fld= order
};

// The definitions, in definition order. They are never freed before the end
// of the program; the lists own them, everything else refers to them.
extern rg_header rg_rec;
extern std::deque<rg_field> rg_fields;
extern std::deque<rg_index> rg_indexes;
extern std::vector<std::unique_ptr<rg_key>> rg_keys;

// Definitions by name, built as they are defined; a name defined twice keeps
// its first definition, which is the one a lookup finds. The table refers to
// the definitions by their place in their list and keeps no copy of their
// names: an open-addressing table of slots that hold a name's hash and its
// definition's place, as wide as Place, which stays at most half full, so
// that a lookup touches a slot or two of a table small enough to stay in
// the cache.
//
// A name is taken as the whole rg_namesize bytes of its array: the name and
// zeros after it, as every definition starts zeroed and has its name set
// once. So a name is hashed four words at a time and compared in one go.
template <class T, class Place = std::uint32_t>
class rg_names {
public:
    explicit constexpr rg_names(const std::deque<T>& defs) : defs_(defs) {}

    // Enters the definition last added to the list, once its name is set,
    // under that name, unless the name is taken; false when there is no
    // memory for it.
    bool add() {
        if (jmp_allocfault()) return false;
        assert(!defs_.empty());
        const T& def = defs_.back();
        assert(padded(def.name));
        const std::uint32_t h = hash(def.name);
        if (2 * (used_ + 1) > slots_.size() && !grow()) return false;
        assert(defs_.size() <= std::numeric_limits<Place>::max());
        slot& s = slots_[probe(def.name, h)];
        if (s.place == 0) {
            s = slot{static_cast<Place>(h), static_cast<Place>(defs_.size())};
            ++used_;
        }
        return true;
    }

    // The first definition of the name, or null.
    const T* find(const char* name) const {
        char key[rg_namesize] = {};
        const std::size_t n = std::strlen(name);
        if (n >= sizeof key) return nullptr;  // longer than any name
        std::memcpy(key, name, n);
        return find_padded(key, hash(key));
    }

    // The same in steps, for a batch of look-ups whose memory is asked for
    // ahead, each name in rg_namesize bytes with zeros after it: its hash,
    // its first slot, then the definition that the slot names. Asking for
    // memory never changes what find answers. The hash takes the four
    // words of the name, each mixed in by a multiply; the high bits are then
    // folded down, so that the low bits, which pick the slot, depend on
    // every byte.
    static std::uint32_t hash(const char* key) {
        constexpr std::uint64_t k = 0x9E3779B97F4A7C15u;
        std::uint64_t h = k;
        for (std::size_t i = 0; i < rg_namesize; i += 8) h = (h ^ str_word8(key + i)) * k;
        h ^= h >> 32;
        h *= k;
        h ^= h >> 29;
        return static_cast<std::uint32_t>(h);
    }
    void prefetch_slot(std::uint32_t h) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[h & mask()]);
    }
    void prefetch_def(std::uint32_t h) const {
        if (slots_.empty()) return;
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const slot& s = slots_[i];
            if (s.place == 0) return;
            if (s.hash == static_cast<Place>(h)) {
                __builtin_prefetch(&defs_[s.place - 1]);
                return;
            }
        }
    }
    const T* find_padded(const char* key, std::uint32_t h) const {
        assert(padded(key));
        if (slots_.empty()) return nullptr;
        const slot& s = slots_[probe(key, h)];
        return s.place == 0 ? nullptr : &defs_[s.place - 1];
    }

    void clear() {
        slots_.clear();
        slots_.shrink_to_fit();
        used_ = 0;
    }

private:
    static_assert(sizeof(T::name) == rg_namesize);

    // A slot keeps as much of the hash as its place is wide. A table of
    // 16-bit places has at most 65,536 slots, which the low 16 bits of the
    // hash pick, so a grown table still places every name by them.
    struct slot {
        Place hash;
        Place place;  // 1 + the definition's index in the list; 0: free
    };
    static_assert(std::is_unsigned_v<Place> && sizeof(Place) <= sizeof(std::uint32_t));

    // Whether the bytes after the name's NUL are all zero.
    static bool padded(const char* key) {
        const std::size_t n = std::strlen(key);
        for (std::size_t i = n; i < rg_namesize; ++i)
            if (key[i] != '\0') return false;
        return n < rg_namesize;
    }

    static bool same(const char* a, const char* b) { return std::memcmp(a, b, rg_namesize) == 0; }

    // The slot of the name (hash h) in a table that has slots: the one of
    // its definition, or else the free one where it would go.
    std::size_t probe(const char* key, std::uint32_t h) const {
        for (std::size_t i = h & mask();; i = (i + 1) & mask()) {
            const slot& s = slots_[i];
            if (s.place == 0) return i;
            if (s.hash == static_cast<Place>(h) && same(defs_[s.place - 1].name, key)) return i;
        }
    }

    std::size_t mask() const { return slots_.size() - 1; }

    // Twice the slots (at least 64), every definition entered again by its
    // kept hash.
    bool grow() {
        std::vector<slot> bigger;
        const std::size_t n = slots_.empty() ? 64 : 2 * slots_.size();
        if (!jmp_try_uncounted([&] { bigger.assign(n, slot{0, 0}); })) return false;
        for (const slot& s : slots_) {
            if (s.place == 0) continue;
            std::size_t i = s.hash & (n - 1);
            while (bigger[i].place != 0) i = (i + 1) & (n - 1);
            bigger[i] = s;
        }
        slots_.swap(bigger);
        return true;
    }

    const std::deque<T>& defs_;
    std::vector<slot> slots_;
    std::size_t used_ = 0;
};

// A record has at most 32,767 fields, so 16 bits hold a field's place.
extern rg_names<rg_field, std::uint16_t> rg_fieldnames;
extern rg_names<rg_index> rg_indexnames;

// ---- the program ---------------------------------------------------------------

// recgen's settings of the converter frame.
extern const gen_profile rg_profile;

// The whole program after jmp_init.
int rg_main(int argc, char** argv);
void rg_run();  // the driver: the four sections in order

// ---- header section and fields ----------------------------------------------------

void rg_headsec();
void rg_deffield(std::string_view name);
const rg_field* rg_findfield(const char* name);

// ---- index and key sections ---------------------------------------------------------

void rg_idxsec();
void rg_keysec();
const rg_index* rg_findindex(const char* name);

// ---- writers -----------------------------------------------------------------------

void rg_wrheader();              // at "indexes": the header file
void rg_wrdeclheads();           // at "indexes": heads of allocation and external file
void rg_wrinithead();            // at "indexes": start of the initialization function
void rg_wridxheads();            // as the index section starts
void rg_wrindex(const rg_index& index);  // after each index line
void rg_wrkeysline();            // at "keys"
void rg_wrkeys();                // at "code": all key text and the end of the function
void rg_copycode();              // the code section, to the end of the input
