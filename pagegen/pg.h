// pagegen: the page definition language and the writers of the four
// generated C sources (.ph header, .pa allocation, .px external, .pi
// initialization).
//
// A definition has four sections: the header section (page settings) up to
// "image", the image section (a picture of the page with item markers) up
// to a line "entry" or "display", the item section (items, search keys,
// tables) up to "code", and the code section, copied to the end of the
// initialization file. Everything is read before anything is written, except
// the code section, which is copied after the generated code; the converter
// frame deletes all four outputs after any error.
//
// Every look-up is by table or hash, so a page converts in time linear in
// its size; the lists keep definition order wherever the output depends on
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gen.h"
#include "gen_names.h"
#include "jmp.h"
#include "mem.h"
#include "pg_layout.h"

constexpr std::uint16_t pg_namesize = 32;   // names and short values: 31 characters
constexpr std::uint16_t pg_textsize = 140;  // option texts: 139 characters

// ---- header section ------------------------------------------------------------

// Page-wide settings. Texts are kept exactly as written, quotes included:
// they go into the C code unchanged.
struct pg_settings {
    char prefix[pg_namesize];
    char prep[pg_textsize];
    char bfrinp[pg_textsize];
    char aftinp[pg_textsize];
    char eabt[pg_textsize];
    char hlp[pg_textsize];
    char entrychr;
    char displaychr;
    char markchr;
    char fillchr;
    std::int16_t top;  // box edges; 0 = computed from the image
    std::int16_t bottom;
    std::int16_t left;
    std::int16_t right;
    bool lastenterexit;
    bool bckdrp;
    const char* title;   // bckdrp title=, or null
    const char* clrfnc;  // bckdrp clrfnc=
    bool noclear;
    bool nomode;  // accepted and kept; nothing depends on it
    // The definition lines of the values given (0: the default), for the
    // directives of --line-directives.
    std::int32_t prepline, bfrinpline, aftinpline, eabtline, hlpline, titleline, clrfncline;
};

// ---- image section ----------------------------------------------------------------

// Position of a marker, by the marker name's character code. Row 0: the name
// is not defined.
struct pg_mark {
    std::uint8_t row;
    std::uint8_t col;
};
struct pg_marktab {
    pg_mark at[128];
};

// One run of fixed text of the image.
struct pg_text {
    std::uint8_t row;
    std::uint8_t col;
    std::int32_t line;  // the image line it stands on
    std::unique_ptr<char[]> text;
};

struct pg_rect {
    std::int16_t top;
    std::int16_t bottom;
    std::int16_t left;
    std::int16_t right;
};

enum class pg_kind : std::uint8_t { entry, display };

// ---- items and their options --------------------------------------------------------

// Option types, by the suffix of the page run time's option constants.
enum pg_opttype : std::uint16_t {
    pg_bfr = 0, pg_aft = 1, pg_inp = 2, pg_dsp = 3, pg_clr = 4, pg_ini = 5, pg_ins = 6,
    pg_alw = 7, pg_num = 8, pg_tbl = 9, pg_cod = 10, pg_ald = 11, pg_alr = 12, pg_alo = 13,
    pg_sub = 14,
};
constexpr int pg_nopttypes = 15;
extern const char* const pg_optname[pg_nopttypes];

// cust bits: the hook options an item has.
constexpr std::uint16_t pg_cust_before = 0x01, pg_cust_after = 0x02, pg_cust_input = 0x04,
                        pg_cust_display = 0x08, pg_cust_clear = 0x10, pg_cust_init = 0x20,
                        pg_cust_subscr = 0x40;
// mode bits: the item's switches.
constexpr std::uint16_t pg_mode_nochg = 0x01, pg_mode_autotable = 0x02, pg_mode_caps = 0x04,
                        pg_mode_single = 0x08, pg_mode_alpha = 0x10, pg_mode_initstr = 0x20,
                        pg_mode_allow = 0x40, pg_mode_noblank = 0x80;
// num flags.
constexpr std::uint16_t pg_num_dollar = 1, pg_num_comma = 2;

struct pg_opt {
    pg_opt* next;          // the item's next older option, or null
    std::int16_t index;    // slot in the page's option array
    std::uint16_t type;    // pg_opttype
    std::int32_t line;     // where it was written; 0: made by the linking
    const char* text;      // the value of the text types
    std::uint8_t width;    // num
    std::uint8_t places;   // num
    std::uint16_t flags;   // num: pg_num_dollar, pg_num_comma
    std::int32_t year;     // cod: 1 longyear, 0 shortyear
    std::unique_ptr<char[]> own;  // text, when the option holds its own copy
};

struct pg_item {
    std::uint8_t row;  // from the at= marker; 0 = not placed
    std::uint8_t col;
    std::uint16_t cust;
    std::uint16_t mode;
    char kind;  // 'e' or 'd'
    std::int32_t line;     // where the item's name was written
    std::int32_t fldline;  // where fld= was written; 0: the default field
    pg_opt* opts;  // newest option first
    char name[pg_namesize];  // lower case
    const char* fld;
    std::unique_ptr<char[]> fldown;  // fld's storage
};

// ---- search keys and tables ----------------------------------------------------------

struct pg_skitm {
    pg_item* item;
};

struct pg_skey {
    std::vector<pg_skitm> items;  // definition order
    char key[pg_textsize];
    char fnc[pg_textsize];  // empty: none
    std::uint16_t mmask;
    std::uint16_t lmask;
    std::uint16_t nextbit;
    std::int32_t keyline, fncline;  // where key= and fnc= were written
};

// tblitm flags.
constexpr std::uint16_t pg_ti_nodsp = 1, pg_ti_hide = 2, pg_ti_newline = 4, pg_ti_key = 8;
// table flags.
constexpr std::uint16_t pg_tb_mand = 1, pg_tb_quick = 2;

struct pg_tblitm {
    const char* dst;
    pg_item* item;  // the page item dst names, or null
    const char* src;      // required
    const char* hdr;      // required
    const char* ind;
    const char* wid;
    std::uint16_t flags;
    // Where the line and its values were written (0: a default value).
    std::int32_t line, dstline, srcline, hdrline, indline, widline;
};

struct pg_table {
    std::vector<std::unique_ptr<pg_tblitm>> tblitms;  // definition order
    pg_tblitm* keyitm;
    const char* title;
    const char* bt;
    const char* key;  // null: not given
    const char* nam;
    const char* nitm;
    const char* ksam;
    const char* ndsp;
    std::uint16_t flags;
    const char* fnc;       // null: not given
    pg_item* fncitm;
    const char* before;    // null: not given
    const char* after;     // null: not given
    // Where the line and its values were written (0: a default value).
    std::int32_t line, titleline, btline, keyline, namline, nitmline, ksamline, ndspline, beforeline,
        afterline, fncline;
};

// ---- the page ----------------------------------------------------------------------------

// Everything read from one definition. The records are owned by the lists
// and live until the end of the run; everything else points into them.
struct pg_page {
    pg_settings hdr;
    pg_marktab marks[3];  // by pg_markkind
    std::vector<std::unique_ptr<pg_text>> texts;
    pg_rect box;
    pg_kind kind;  // the kind the item section starts with
    std::vector<std::unique_ptr<pg_item>> items[2];  // by pg_kind
    std::vector<std::unique_ptr<pg_opt>> opts;       // by index
    std::vector<std::unique_ptr<pg_skey>> skeys;
    std::vector<std::unique_ptr<pg_table>> tables;
    pg_table* curtable;
    bool subpages;  // some item has subscr=
    // The first item of each name, per kind, for pg_finditem.
    gen_names<pg_item> names[2];
    pg_layout layout;  // for the layout warnings and the preview
};
enum pg_markkind : int { pg_mark_entry = 0, pg_mark_display = 1, pg_mark_misc = 2 };

extern pg_page pg;

// Counts as the generated code writes them (16-bit).
std::int16_t pg_tcnt();
std::int16_t pg_ecnt();
std::int16_t pg_dcnt();
std::int16_t pg_ocnt();
std::int16_t pg_scnt();

// ---- the program ------------------------------------------------------------------------------

const gen_profile& pg_profile();
// The whole program after jmp_init: the standard window classes, then the
// converter frame with pg_run.
int pg_main(int argc, char** argv);
void pg_run();  // the driver: the sections, linking, the four outputs
void pg_read();  // the sections and the linking, as every run reads them

void pg_header();
void pg_backdrop();
void pg_image();
void pg_items();
void pg_itemdef(const char* name);
pg_opt* pg_newopt(pg_item* item, std::uint16_t type);
void pg_stropt(pg_item* item, std::uint16_t type, std::uint16_t cust, std::uint16_t mode);
pg_opt* pg_numopt(pg_item* item);
// The entry item of that name, else the display item, else null.
pg_item* pg_finditem(const char* name);
pg_item* pg_needitem(const char* name);  // "? No such item" when there is none
void pg_search();
void pg_tabledef();
void pg_tblitmdef();
void pg_link();

// Notes that say what an error's message alone leaves open (pg_notes.cpp).
// After an unknown option of an item line: a switch given a value, or an
// option written without its '='.
std::string pg_itemoptnote(const char* word);
// After "? No such item": the name in lower case, when that is an item.
std::string pg_itemnote(const char* name);
// After "? Marker has not been defined": the marker of the other kind
// that the name has, if any.
std::string pg_markernote(char name, bool entry);

// Refuses the record that would make a count of the page pass 32767: the
// counts are 16-bit numbers in the generated code (array sizes, slots,
// function numbers), and past that they would give C that does not compile.
void pg_room(std::size_t count);

// A new record at the end of one of the page's lists: first pg_room, then
// gen_error(nomem) when there is no memory for the record.
template <class T>
T* pg_append(std::vector<std::unique_ptr<T>>& list, const char* nomem) {
    pg_room(list.size());
    T* rec = mem_append(list);
    if (rec == nullptr) gen_error(nomem);
    return rec;
}

// The horizontal frame margin of the page box, asked from the window classes.
std::int16_t pg_margin();

void pg_write_ph();
void pg_write_pa_px();
void pg_write_pi();
void pg_copycode();
