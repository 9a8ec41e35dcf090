// Window objects: class set-up, creation and destruction of windows, the
// current window, saving and restoring the screen under a window, and the
// root window that lives from start-up to shutdown.
#include <cstring>
#include <new>

#include "jmp.h"
#include "plat.h"
#include "vid.h"
#include "win.h"
#include "win_internal.h"
#include "state.h"
#include "mem.h"

win_obj* win_current = nullptr;
win_obj* win_root = nullptr;
std::uint16_t win_count = 0;
win_nextttl_t win_nextttl = {nullptr, 0, 0};
win_proc win_defptr = nullptr;

namespace {

win_cls root_class;

// Owner of every window without a parent: the root window, and any window
// made while there is no root (before start-up or after shutdown). Linked
// through next, newest first, like a child list.
std::unique_ptr<win_obj> toplevel;

// The list a window is linked into.
std::unique_ptr<win_obj>* list_of(const win_obj* w) {
    return w->parent != nullptr ? &w->parent->child : &toplevel;
}

// Frees an owned context that was armed but that no window took.
void drop_armed_context() {
    if (win_nextttl.owned != 0) win_ctxfree(win_nextttl.ctx);
}

// Cells a window covers; a block for it holds twice as many bytes.
std::size_t cell_count(const win_obj* w) {
    return static_cast<std::size_t>(w->rows) * w->cols;
}

// Console output goes to the whole of the window, border included.
void console_to(const win_obj* w) {
    vid_setwin_raw(static_cast<std::int16_t>(w->top + 1), static_cast<std::int16_t>(w->top + w->rows),
                   static_cast<std::int16_t>(w->left + 1),
                   static_cast<std::int16_t>(w->left + w->cols));
}

}  // namespace

win_ttl::~win_ttl() {
    if (owned) win_ctxfree(ctx);
}

// ---- classes ----------------------------------------------------------------

void win_clsinit(win_cls* cls) {
    *cls = win_cls{};
    cls->proc = win_defptr;
    cls->word1 = 1;
    cls->word2 = 0;
    cls->inited = 1;
}

std::uint16_t win_clsneed(win_cls* cls) {
    if (cls->inited != 0) return 0;
    win_clsinit(cls);
    return 1;
}

win_cls* win_clschk(win_cls* cls) {
    if (cls == nullptr || cls->inited == 0)
        jmp_fatal("? Attempt to use uninitialized window class");
    return cls;
}

win_cls* win_null() { return win_clschk(&root_class); }

void win_start() {
    win_defptr = win_defproc;
    if (win_clsneed(&root_class)) {
        root_class.proc = win_nullproc;
        root_class.attr = 7;
    }
    win_rootmake();
}

// ---- title providers ------------------------------------------------------------

std::uintptr_t win_ctxalloc(std::size_t size) {
    const std::size_t n = size == 0 ? 1 : size;
    std::unique_ptr<char[]> block = mem_newbuf(n);
    if (!block) return 0;
    std::memset(block.get(), 0, n);
    return reinterpret_cast<std::uintptr_t>(block.release());
}

void win_ctxfree(std::uintptr_t ctx) {
    if (ctx != 0) delete[] reinterpret_cast<char*>(ctx);
}

void win_setttl(win_ttlfn fn, std::uintptr_t ctx, std::uint16_t owned) {
    // The window system owns an armed context already: one that is replaced
    // before any window took it would otherwise be lost.
    if (win_nextttl.ctx != ctx) drop_armed_context();
    win_nextttl = {fn, ctx, owned};
}

// ---- windows ---------------------------------------------------------------------

std::int16_t win_create(win_obj** out, win_cls* cls, std::int16_t top, std::int16_t bottom,
                        std::int16_t left, std::int16_t right, const char* title,
                        std::uint32_t flags, win_obj* parent) {
    if (parent == nullptr) parent = win_root;
    if (top > bottom || left > right) return -1;
    if (parent != nullptr) {
        const bool inside = parent->top + 1 <= top && bottom <= parent->top + parent->rows &&
                            parent->left + 1 <= left && right <= parent->left + parent->cols;
        if (!inside) return -1;
    }

    std::unique_ptr<win_obj> rec = mem_new<win_obj>();
    if (out != nullptr) *out = rec.get();
    if (!rec) return -1;
    ++win_count;
    win_obj* w = rec.get();

    w->cls = cls;
    w->flags = flags;
    w->top = static_cast<std::uint8_t>(top - 1);
    w->rows = static_cast<std::uint8_t>(bottom - top + 1);
    w->left = static_cast<std::uint8_t>(left - 1);
    w->cols = static_cast<std::uint8_t>(right - left + 1);

    // Without memory for the copy the window simply has no title.
    if (title != nullptr) {
        const std::size_t size = std::strlen(title) + 1;
        w->title = mem_newbuf(size);
        if (w->title) std::memcpy(w->title.get(), title, size);
    }

    // The armed provider goes to this window only, with or without memory
    // for its record; an owned context that finds no record is freed here.
    if (win_nextttl.fn != nullptr) {
        std::unique_ptr<win_ttl> ttl = mem_new<win_ttl>();
        if (ttl) {
            ttl->fn = win_nextttl.fn;
            ttl->ctx = win_nextttl.ctx;
            ttl->owned = win_nextttl.owned != 0 && win_nextttl.ctx != 0;
            if (win_nextttl.owned != 0) w->flags |= win_flg_ownctx;
            w->ttl = std::move(ttl);
        } else {
            drop_armed_context();
        }
    } else {
        drop_armed_context();
    }
    win_nextttl = {nullptr, 0, 0};

    w->parent = parent;
    std::unique_ptr<win_obj>* list = list_of(w);
    w->next = std::move(*list);
    *list = std::move(rec);

    win_msg msg;
    win_msginit(&msg, w);
    msg.code = win_msg_create;
    win_detail::dispatch(&msg);
    msg.code = win_msg_start;
    win_detail::dispatch(&msg);
    return 0;
}

std::int16_t win_destroy(win_obj* w) {
    if (w == nullptr || w == win_current || w == win_detail::probe()) return -1;
    // The current window cannot go, so neither can a window above it: the
    // caller selects another window first. Refused before anything changes.
    for (const win_obj* p = win_current; p != nullptr; p = p->parent)
        if (p == w) return -1;

    // Newest child first, each with its whole subtree. A child that cannot
    // be unlinked (a damaged tree) would stay first child forever.
    while (w->child) {
        if (win_destroy(w->child.get()) != 0) return -1;
    }
    win_send0(w, win_msg_destroy);
    --win_count;

    std::unique_ptr<win_obj>* slot = list_of(w);
    while (*slot && slot->get() != w) slot = &(*slot)->next;
    if (!*slot) return -1;  // not in its parent's list: keep its storage

    std::unique_ptr<win_obj> self = std::move(*slot);
    *slot = std::move(self->next);
    // The context is the window's to free only while its flags say so.
    if (self->ttl && (self->flags & win_flg_ownctx) == 0) self->ttl->owned = false;
    self.reset();  // saved block, title, provider with its context, record
    return 0;
}

std::int16_t win_getcur(win_obj** out) {
    if (out != nullptr) *out = win_current;
    return 0;
}

win_obj* win_cur() { return win_current; }

win_cls* win_curcls() { return win_current != nullptr ? win_current->cls : nullptr; }

std::int16_t win_select(win_obj* w) {
    if (w == nullptr) w = win_root;
    if (w == nullptr || w == win_current) return 0;
    if (win_current != nullptr) {
        win_current->currow = static_cast<std::uint8_t>(vid_row);
        win_current->curcol = static_cast<std::uint8_t>(vid_col);
    }
    console_to(w);
    vid_goto(static_cast<std::int16_t>(w->currow + 1), static_cast<std::int16_t>(w->curcol + 1));
    win_current = w;
    return 0;
}

std::int16_t win_save(win_obj* w, win_block* buf) {
    if (w == nullptr || buf == nullptr) return -1;
    const std::size_t need = cell_count(w) * 2;
    if (!buf->bytes) {
        buf->bytes = mem_newarr<std::uint8_t>(need == 0 ? 1 : need);
        if (!buf->bytes) return -1;
        buf->size = need;
    }
    // A block made for a smaller window would be written past its end.
    if (buf->size < need) return -1;
    win_detail::call_hook(vid_gbefore);
    std::uint8_t* out = buf->bytes.get();
    for (int r = 1; r <= w->rows; ++r) {
        for (int c = 1; c <= w->cols; ++c, out += 2) {
            const std::uint8_t* p = win_detail::cell(w, r, c);
            out[0] = p != nullptr ? p[0] : 0;
            out[1] = p != nullptr ? p[1] : 0;
        }
    }
    win_detail::call_hook(vid_gafter);
    return 0;
}

std::int16_t win_restore(win_obj* w, const win_block* block) {
    if (w == nullptr || block == nullptr || !block->bytes) return -1;
    if (block->size < cell_count(w) * 2) return -1;
    win_detail::call_hook(vid_gbefore);
    const std::uint8_t* in = block->bytes.get();
    for (int r = 1; r <= w->rows; ++r) {
        for (int c = 1; c <= w->cols; ++c, in += 2) {
            std::uint8_t* p = win_detail::cell(w, r, c);
            if (p == nullptr) continue;
            p[0] = in[0];
            p[1] = in[1];
        }
    }
    win_detail::call_hook(vid_gafter);
    return 0;
}

// ---- root window -------------------------------------------------------------------

void win_rootmake() {
    const std::int16_t row = win_scrval(3);
    const std::int16_t col = win_scrval(4);
    win_root = nullptr;
    win_obj* w = nullptr;
    if (win_create(&w, win_null(), row, static_cast<std::int16_t>(row + win_scrval(1) - 1), col,
                   static_cast<std::int16_t>(col + win_scrval(2) - 1), nullptr, 0, nullptr) != 0)
        jmp_fatal("? Error creating NULL window");
    w->currow = static_cast<std::uint8_t>(vid_row);
    w->curcol = static_cast<std::uint8_t>(vid_col);
    console_to(w);
    win_root = w;
    win_current = w;
    jmp_exithook = win_rootfree;
}

std::int16_t win_rootfree() {
    win_current = nullptr;
    const std::int16_t result = win_destroy(win_root);
    // A freed root must not be found again by a later win_create.
    if (result == 0) win_root = nullptr;
    if (win_count != 0) jmp_fatal("? Window count not zero after deleting NULL window");
    return result;
}

// ---- test reset -----------------------------------------------------------------------

void win_detail::objects_reset() {
    toplevel.reset();
    win_current = nullptr;
    win_root = nullptr;
    win_count = 0;
    drop_armed_context();
    win_nextttl = {nullptr, 0, 0};
    win_defptr = nullptr;
    root_class = win_cls{};
    if (jmp_exithook == win_rootfree) jmp_exithook = nullptr;
}

namespace {

// The window module back to a fresh program: every global, the root and
// standard class records and the probe window; live windows are freed
// without messages.
void win_reset() {
    win_detail::objects_reset();
    win_detail::messages_reset();
    win_detail::standard_reset();
}

const state_resetter win_resetter{win_reset};

}  // namespace
