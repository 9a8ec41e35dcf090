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

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gen.h"
#include "gen_names.h"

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
    // The definition lines of the values given (0: the default), for the
    // directives and the notes.
    std::int32_t fileline, descline, hlpline, rnamline, eabtline, xpfncline, demmaxline, recsizline;
};

struct rg_field {
    char name[rg_namesize];  // lower case
    std::uint8_t namelen;    // characters in name
    rg_type type;
    std::uint8_t number;     // length or width; unused for ch, dt, tm
    std::int32_t line;       // where it is defined

    std::string_view id() const { return {name, namelen}; }
};

struct rg_index {
    char name[rg_namesize];
    char file[rg_textsize];
    char desc[rg_textsize];
    char bfac[rg_textsize];
    char mksz[rg_textsize];
    // Where the index and its values were written (0: a default value).
    std::int32_t line, fileline, descline, bfacline, mkszline;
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
    // Where the key and its values were written (0: a default value).
    std::int32_t line, prefixline, bufsizline, fncline, minline;
};

// The definitions, in definition order. They are never freed before the end
// of the program; the lists own them, everything else refers to them.
extern rg_header rg_rec;
extern std::deque<rg_field> rg_fields;
extern std::deque<rg_index> rg_indexes;
extern std::vector<std::unique_ptr<rg_key>> rg_keys;

// The first definition of each name, for the look-ups of fld= and index=
// and the warnings about a name defined twice.
extern gen_names<const rg_field> rg_fieldnames;
extern gen_names<const rg_index> rg_indexnames;
extern gen_names<const rg_key> rg_keynames;

// ---- the program ---------------------------------------------------------------

// recgen's settings of the converter frame.
extern const gen_profile rg_profile;

// The whole program after jmp_init.
int rg_main(int argc, char** argv);
void rg_run();  // the driver: the four sections in order

// ---- header section and fields ----------------------------------------------------

void rg_headsec();
// The header section alone, up to "indexes", without writing anything: the
// settings and the fields of a record for another tool that reads it.
void rg_readhead();
void rg_deffield(std::string_view name);
const rg_field* rg_findfield(const char* name);

// The warnings about a name of the definition: a field's name is a member
// of the generated structures, so a C keyword or a reserved identifier
// breaks them; an index's or a key's name ends generated names
// (prefix_i_name), which only the characters of a C name keep valid.
// what is "field", "index" or "key".
void rg_checkname(const char* what, std::string_view name, std::int32_t line, bool member);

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
