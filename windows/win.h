// Window classes: rectangular text-mode windows kept as a tree of records,
// static class records that carry a message handler and colour attributes,
// message dispatch, the root ("NULL") window, the ten standard classes and
// the drawing of borders and cells straight into the console's screen.
//
// Coordinates. Operations that take a rectangle take 1-based screen rows and
// columns; a window stores its position 0-based; cell positions inside a
// window are 1-based window rows and columns.
//
// Every cell write of this module (cell routines, strips, lines, clearing,
// save and restore) is clipped to the 25 x 80 screen: a boxed window narrower
// than its border, or one at the screen's right edge, never writes outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct win_msg;
struct win_obj;

// A class's message handler: answers the codes it knows, hands every other
// code to win_defproc.
using win_proc = std::int16_t (*)(win_msg* msg);

// Title provider: stores a pointer to a NUL-terminated text in *slot, or
// leaves it empty. Codes 1, 2, 3 ask for the left, centred and right text of
// the bottom border line, 4, 5, 6 for those of the top line. The context is
// passed back unchanged: a number, or a pointer held as an integer.
using win_ttlfn = void (*)(std::uintptr_t ctx, std::int16_t code, const char** slot);

// ---- message and metric codes ---------------------------------------------

constexpr std::int16_t win_msg_create = 0;
constexpr std::int16_t win_msg_destroy = 1;
constexpr std::int16_t win_msg_start = 2;
constexpr std::int16_t win_msg_frame = 3;
constexpr std::int16_t win_msg_top = 4;
constexpr std::int16_t win_msg_bottom = 5;
constexpr std::int16_t win_msg_clear = 6;
constexpr std::int16_t win_msg_paint = 7;
constexpr std::int16_t win_msg_metric = 8;
constexpr std::int16_t win_msg_attr = 12;
constexpr std::int16_t win_msg_markattr = 13;
constexpr std::int16_t win_msg_revattr = 14;
constexpr std::int16_t win_msg_hiattr = 15;
constexpr std::int16_t win_msg_altattr = 16;
constexpr std::int16_t win_msg_bdrattr = 17;

// Arguments of win_msg_metric. Codes 0 and 1 have fixed answers (boxed 2
// and 4, root 1 and 1) but no question in the system asks for them.
constexpr std::int16_t win_met_rows = 2;     // border rows, top and bottom together
constexpr std::int16_t win_met_cols = 3;     // border columns, left and right together
constexpr std::int16_t win_met_above = 4;    // border rows above the inside
constexpr std::int16_t win_met_leftof = 5;   // border columns left of the inside

// The one flag bit the library defines: the title provider's context is a
// block made by win_ctxalloc that the window frees when it is destroyed.
constexpr std::uint32_t win_flg_ownctx = 4;

// ---- records ----------------------------------------------------------------

// Class record. One static record per class, all zero until win_clsinit; a
// class is reached through a getter that checks it (win_clschk).
struct win_cls {
    win_proc proc;          // message handler
    std::uint8_t bdrattr;   // border strips and lines; win_msg_bdrattr
    std::uint8_t attr;      // inside; win_msg_attr
    std::uint8_t hiattr;    // win_msg_hiattr, 0 = derive
    std::uint8_t revattr;   // win_msg_revattr, 0 = derive
    std::uint8_t altattr;   // win_msg_altattr, 0 = the highlight attribute
    std::uint16_t word1;    // 1 after win_clsinit; nothing reads it
    std::uint16_t word2;    // 0 after win_clsinit; nothing reads it
    std::uint16_t inited;   // non-zero once win_clsinit has run
};

// A block of window cells (character, attribute), row after row, as win_save
// fills it; also the general-purpose block a window owns. The size is kept
// so that a block is never read or written past its end.
struct win_block {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size = 0;
};

// Title provider record, owned by its window.
struct win_ttl {
    win_ttlfn fn = nullptr;
    std::uintptr_t ctx = 0;
    // The context is a win_ctxalloc block that this record frees. Set from
    // the owned flag given to win_setttl; win_destroy clears it when the
    // window's flags no longer carry win_flg_ownctx.
    bool owned = false;

    win_ttl() = default;
    win_ttl(const win_ttl&) = delete;
    win_ttl& operator=(const win_ttl&) = delete;
    ~win_ttl();
};

// Window record. Made by win_create, freed by win_destroy. The tree owns its
// records: a parent owns its first child, each window owns its next sibling,
// and windows without a parent (the root) are held by the module. parent is
// a plain back link.
struct win_obj {
    win_obj* parent = nullptr;
    std::unique_ptr<win_obj> next;    // next sibling in the parent's list
    std::unique_ptr<win_obj> child;   // first child, the newest one
    win_cls* cls = nullptr;
    std::uint32_t flags = 0;
    std::unique_ptr<char[]> title;    // heap copy of the title, or none
    std::uint8_t currow = 0;          // console cursor kept while not current,
    std::uint8_t curcol = 0;          //   0-based inside the window
    std::uint8_t top = 0;             // screen row of the first row, 0-based
    std::uint8_t rows = 0;
    std::uint8_t left = 0;            // screen column of the first column, 0-based
    std::uint8_t cols = 0;
    win_block saved;                  // a block the window owns (win_save)
    std::unique_ptr<win_ttl> ttl;     // title provider, or none
};

// Message record, built on the sender's stack.
struct win_msg {
    std::int16_t code;
    std::int16_t arg;
    win_obj* win;
    // Window-relative, 1-based rectangle; the whole window after win_msginit.
    std::int16_t row1;
    std::int16_t row2;
    std::int16_t col1;
    std::int16_t col2;
};

// The armed title provider for the next win_create.
struct win_nextttl_t {
    win_ttlfn fn;
    std::uintptr_t ctx;
    std::uint16_t owned;
};

// ---- module state -------------------------------------------------------------

extern win_obj* win_current;      // the window console output goes to, or none
extern win_obj* win_root;         // the root window, or none
extern std::uint16_t win_count;   // live windows, the root included
extern win_nextttl_t win_nextttl;  // all zero when nothing is armed
extern win_proc win_defptr;       // handler win_clsinit puts into a fresh class

// ---- start and classes ----------------------------------------------------------

// The window system's start, which a tool's main hands to jmp_init (run
// after the console): the default handler, the root class, the root window.
void win_start();
void win_clsinit(win_cls* cls);
// 1 when it has just initialised the record, 0 (nothing changed) when the
// record was initialised already.
std::uint16_t win_clsneed(win_cls* cls);
// The record when initialised; otherwise a fatal stop.
win_cls* win_clschk(win_cls* cls);
// The root class.
win_cls* win_null();

// ---- windows ---------------------------------------------------------------------

// 0, or -1 with nothing stored in *out (rectangle upside down or outside the
// parent, or no memory for the record). parent none means the root window.
std::int16_t win_create(win_obj** out, win_cls* cls, std::int16_t top, std::int16_t bottom,
                        std::int16_t left, std::int16_t right, const char* title,
                        std::uint32_t flags, win_obj* parent);
// 0, or -1: w is the current window or holds it in its subtree (nothing
// changes), or w is missing from its parent's child list (its storage kept).
std::int16_t win_destroy(win_obj* w);
std::int16_t win_getcur(win_obj** out);
win_obj* win_cur();
win_cls* win_curcls();
std::int16_t win_select(win_obj* w);
// Copies the window's cells into *buf, making the block when it has none.
// -1 when the block cannot be made or is too small for the window.
std::int16_t win_save(win_obj* w, win_block* buf);
// Copies the block back into the window's cells; -1 when there is no block
// or it is too small for the window. The block is kept.
std::int16_t win_restore(win_obj* w, const win_block* block);
// Redraws the current window: top, frame, bottom, clear, paint.
std::int16_t win_draw();

// ---- messages ----------------------------------------------------------------------

void win_msginit(win_msg* msg, win_obj* w);
void win_msgfull(win_msg* msg);
// One direct call of the handler of w's class; 0 when w has no class or the
// class no handler. The message of win_send0 has argument and rectangle 0.
std::int16_t win_send0(win_obj* w, std::int16_t code);
std::int16_t win_send(win_obj* w, std::int16_t code, std::int16_t arg);
// A window with zero geometry for questions that need no real window
// (metrics, attributes). Drawing messages must not be sent to it.
win_obj* win_probe(win_cls* cls, std::uint32_t flags);
// Arms the title provider of the next win_create. With owned non-zero, ctx
// must be a block from win_ctxalloc (or 0): the window system owns it from
// here on and frees it with win_ctxfree. Arming again before a window took
// the provider frees a different owned context that was armed before.
void win_setttl(win_ttlfn fn, std::uintptr_t ctx, std::uint16_t owned);

// Owned title contexts: a zeroed heap block of the given size, as an integer
// context (0 when no memory), and its release. win_ctxfree(0) does nothing.
std::uintptr_t win_ctxalloc(std::size_t size);
void win_ctxfree(std::uintptr_t ctx);

// ---- handlers and helpers -------------------------------------------------------------

std::int16_t win_defproc(win_msg* msg);
std::int16_t win_nullproc(win_msg* msg);
std::int16_t win_boxmetric(win_msg* msg);
std::int16_t win_scrval(std::int16_t code);
void win_rootmake();
std::int16_t win_rootfree();

// ---- standard classes ----------------------------------------------------------------

void win_stdinit();
win_cls* win_std1();
win_cls* win_std2();
win_cls* win_std3();
win_cls* win_std4();
win_cls* win_std5();
win_cls* win_std6();
win_cls* win_std7();
win_cls* win_std8();
win_cls* win_std9();
win_cls* win_std10();
std::int16_t win_stdproc1(win_msg* msg);
std::int16_t win_stdproc2(win_msg* msg);

// ---- drawing ----------------------------------------------------------------------------

// The two side strips of a boxed window.
std::int16_t win_frame(win_msg* msg, std::uint8_t attr, std::uint8_t vertical,
                       std::uint8_t horizontal, std::uint8_t topleft, std::uint8_t bottomleft,
                       std::uint8_t topright, std::uint8_t bottomright);
std::int16_t win_frame1(win_msg* msg);   // single lines, class border attribute
std::int16_t win_frame2(win_msg* msg);   // double lines, class border attribute
std::int16_t win_topline(win_msg* msg, std::uint8_t horizontal);
std::int16_t win_botline(win_msg* msg, std::uint8_t horizontal);
// One border line with up to three texts (left, centred, right; each may be
// none). A marker '~' shows the character after it in the marking attribute.
std::int16_t win_line(win_msg* msg, std::int16_t row, std::uint8_t attr, std::uint8_t horizontal,
                      const char* left, const char* centre, const char* right);
void win_linetext(win_msg* msg, const char* text, std::uint8_t marker, std::int16_t n,
                  std::int16_t row, std::int16_t first, std::int16_t last, std::int16_t offset,
                  std::uint8_t attr);
std::int16_t win_clear(win_msg* msg, std::uint8_t attr);

// Cell routines: window-relative, 1-based; nothing when row1 > row2 or
// col1 > col2. No guard hooks, no cursor movement; clipped to the screen.
void win_fillattr(win_obj* w, std::int16_t row1, std::int16_t row2, std::int16_t col1,
                  std::int16_t col2, std::uint8_t attr);
void win_fillchr(win_obj* w, std::int16_t row1, std::int16_t row2, std::int16_t col1,
                 std::int16_t col2, std::uint8_t ch);
void win_putattr(win_obj* w, std::int16_t row, std::int16_t col, std::uint8_t attr);
void win_putchr(win_obj* w, std::int16_t row, std::int16_t col, std::uint8_t ch);
