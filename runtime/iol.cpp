// Buffered read streams on platform handles: one 512-byte buffer per stream
// (filled from a 64 KiB read-ahead, see below), a line reader for definition
// and source files, and the list of open streams, which says which records
// own a handle. Generated files go out through the output module (out.cpp).
//
// A read stream keeps pos >= 0 (the next unread byte) and count (the valid
// bytes).
#include "iol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "mem.h"
#include "plat.h"
#include "str.h"

// The list links records through their first member, so a node pointer and a
// record pointer must be the same address.
static_assert(std::is_standard_layout_v<iol_file>);
static_assert(offsetof(iol_file, link) == 0);

namespace {

constexpr std::int16_t closed_handle = -1;
constexpr std::uint8_t ctrl_z = 26;

lst_head open_streams;
std::int16_t open_streams_ready = 0;

lst_head* open_list() {
    if (open_streams_ready == 0) {
        lst_init(&open_streams);
        open_streams_ready = 1;
    }
    return &open_streams;
}

iol_file* stream_of(lst_node* node) { return reinterpret_cast<iol_file*>(node); }

// Whether the record is a member of the open-stream list. A record that was
// never opened may hold anything (a zero-filled static has handle 0), so the
// list, not the handle, says whether this module owns a handle in it.
bool tracked(const iol_file* f) {
    lst_head* head = open_list();
    for (lst_node* n = lst_first(head); n != nullptr; n = lst_next(head, n))
        if (stream_of(n) == f) return true;
    return false;
}

// ---- read-ahead ------------------------------------------------------------
//
// A read stream asks the platform for large blocks, but its record behaves
// exactly as if it had read 512 bytes at a time: the record's buffer holds a
// copy of the current 512-byte window of the block, count and pos are the
// window's length and the index into it, and a window is taken only when a
// 512-byte stream would have read. A block read from a file starts where the
// 512-byte reads would have gone on, and a whole block is a whole number of
// windows, so the windows are the very bytes such reads would have given.

static_assert(iol_blocksize % iol_bufsize == 0);

struct read_ahead {
    const iol_file* owner = nullptr;
    std::int16_t handle = -1;   // the owner's handle when it was opened
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t len = 0;        // bytes held
    std::size_t wstart = 0;     // start of the record's window in data
    std::int64_t file_pos = 0;  // file offset of data[0]
};

std::vector<std::unique_ptr<read_ahead>> aheads;
read_ahead* last_ahead = nullptr;

// The read-ahead of a stream; none for a record that holds another handle
// than the one it was opened with (it then reads as a plain 512-byte stream).
read_ahead* ahead_of(const iol_file* f) {
    read_ahead* found = nullptr;
    if (last_ahead != nullptr && last_ahead->owner == f) {
        found = last_ahead;
    } else {
        for (const auto& a : aheads)
            if (a->owner == f) found = last_ahead = a.get();
    }
    return found != nullptr && found->handle == f->handle ? found : nullptr;
}

void drop_ahead(const iol_file* f) {
    for (auto it = aheads.begin(); it != aheads.end(); ++it)
        if ((*it)->owner == f) {
            if (last_ahead == it->get()) last_ahead = nullptr;
            aheads.erase(it);
            return;
        }
}

// A fresh read-ahead for a stream just opened for reading. Without memory
// for it the stream reads 512 bytes at a time into its record, which is
// slower and otherwise the same.
void make_ahead(const iol_file* f) {
    drop_ahead(f);
    // A speed-up, not something a tool reports: it takes no part in the
    // allocation countdown, so the fault walks meet only reported failures.
    auto a = std::unique_ptr<read_ahead>(new (std::nothrow) read_ahead);
    if (!a) return;
    a->data.reset(new (std::nothrow) std::uint8_t[iol_blocksize]);
    if (!a->data) return;
    a->owner = f;
    a->handle = f->handle;
    mem_try_uncounted([&] { aheads.push_back(std::move(a)); });
}

// The record's window becomes data[start, start + n).
void set_window(iol_file* f, const read_ahead& a, std::size_t start, std::size_t n) {
    std::memcpy(f->buffer, a.data.get() + start, n);
    f->count = static_cast<std::int16_t>(n);
}

// Takes the window after the current one, from the block or else from the
// platform. The bytes available (> 0), 0 at the end of the input, negative
// when the platform read fails; on anything but success the record's window
// is left as it was.
long next_window(iol_file* f, read_ahead* a) {
    if (a == nullptr) {
        const long got = plat_read(f->handle, f->buffer, iol_bufsize);
        if (got > 0) f->count = static_cast<std::int16_t>(got);
        return got;
    }
    const std::size_t next = a->wstart + static_cast<std::size_t>(f->count);
    if (next < a->len) {
        a->wstart = next;
        set_window(f, *a, next, std::min<std::size_t>(iol_bufsize, a->len - next));
        return f->count;
    }
    a->file_pos += static_cast<std::int64_t>(a->len);
    a->len = 0;
    a->wstart = 0;
    const long got = plat_read(f->handle, a->data.get(), iol_blocksize);
    if (got <= 0) return got;
    a->len = static_cast<std::size_t>(got);
    set_window(f, *a, 0, std::min<std::size_t>(iol_bufsize, a->len));
    return f->count;
}

bool is_read_stream(const iol_file* f) {
    return f->pos >= 0 && f->count >= 0 && f->count <= iol_bufsize && f->pos <= iol_bufsize;
}

// The first byte of w[i, end) that stops the line reader (LF, byte 138 or
// Ctrl-Z), or end.
std::int16_t find_stop(const std::uint8_t* w, std::int16_t i, std::int16_t end) {
    return static_cast<std::int16_t>(str_find<str_linestops>(w + i, w + end) - w);
}

// Reads one line by the line rules and hands the bytes it consumes to
// take(bytes, n), in pieces; the caller decides what to keep. Returns the
// bytes consumed, 0 at the end of the input or at a Ctrl-Z, negative when
// the platform read fails.
template <class Take>
std::int64_t read_line(iol_file* f, Take&& take) {
    if (!is_read_stream(f)) return -1;
    read_ahead* a = ahead_of(f);
    std::int64_t consumed = 0;
    for (;;) {
        if (f->pos >= f->count) {
            const long got = next_window(f, a);
            if (got < 0) return -1;  // count and pos as before the read
            if (got == 0) break;
            f->pos = 0;
        }
        const std::uint8_t* w = f->buffer;
        const std::int16_t end = f->count;
        std::int16_t i = find_stop(w, f->pos, end);
        const bool stopped = i != end;
        // A Ctrl-Z is not consumed: every later call stops there too.
        if (stopped && w[i] != ctrl_z) ++i;
        take(w + f->pos, static_cast<std::size_t>(i - f->pos));
        consumed += i - f->pos;
        f->pos = i;
        if (stopped) break;
    }
    return consumed;
}

}  // namespace

// Declared for tests only (tests/support/runtime_hooks.h).
lst_head* iol_openlist() { return open_list(); }

void iol_clear(iol_file* f) {
    // A record that is still open is closed first: zeroing its links while
    // its neighbours point at it would cut every stream opened after it off
    // the list, and those could then never be closed.
    if (tracked(f)) iol_close(f);
    drop_ahead(f);
    *f = iol_file{};
    f->handle = closed_handle;
}

std::int16_t iol_isopen(const iol_file* f) { return f->handle != closed_handle ? 1 : 0; }

std::int16_t iol_openr(iol_file* f, const char* name) {
    // Opening a record that is open already would link it twice and lose
    // its handle; it is refused and the open stream is left as it is.
    if (tracked(f)) return -1;
    f->count = 0;
    f->pos = 0;
    const int h = plat_open(name, plat_open_mode::read);
    if (h < 0) return -1;
    if (h > INT16_MAX) {
        // Not representable in the record's 16-bit handle.
        plat_close(h);
        return -1;
    }
    lst_append(open_list(), &f->link);
    f->handle = static_cast<std::int16_t>(h);
    make_ahead(f);
    return f->handle;
}

std::int16_t iol_gets(iol_file* f, char* out, std::uint16_t size) {
    // size counts the NUL; a size of 0 leaves no room even for that.
    str_bounded text(out, size);
    const std::int64_t consumed = read_line(f, [&](const std::uint8_t* p, std::size_t n) {
        text.put(reinterpret_cast<const char*>(p), n);
    });
    // Even a failed read leaves a terminated text behind, never stale bytes.
    text.end();
    if (consumed < 0) return -1;
    // A line too long for the 16-bit result reports the largest count, so
    // that it still reads as a cut line and never as the end or a failure.
    return consumed > INT16_MAX ? INT16_MAX : static_cast<std::int16_t>(consumed);
}

std::int64_t iol_getline(iol_file* f, std::string& out, std::size_t keep) {
    out.clear();
    const std::int64_t consumed = read_line(f, [&](const std::uint8_t* p, std::size_t n) {
        const std::size_t k = std::min(n, keep - out.size());
        out.append(reinterpret_cast<const char*>(p), k);
    });
    return consumed < 0 ? -1 : consumed;
}

std::int32_t iol_getblock(iol_file* f, const std::uint8_t** data) {
    *data = nullptr;
    if (!is_read_stream(f)) return -1;
    read_ahead* a = ahead_of(f);
    if (f->pos >= f->count) {
        const long got = next_window(f, a);
        if (got < 0) return -1;
        if (got == 0) return 0;
        f->pos = 0;
    }
    // From the next unread byte to the end of what is held, or to a Ctrl-Z.
    const std::uint8_t* from;
    std::size_t held;
    if (a == nullptr) {
        from = f->buffer + f->pos;
        held = static_cast<std::size_t>(f->count - f->pos);
    } else {
        from = a->data.get() + a->wstart + static_cast<std::size_t>(f->pos);
        held = a->len - a->wstart - static_cast<std::size_t>(f->pos);
    }
    const void* z = std::memchr(from, ctrl_z, held);
    const std::size_t n = z == nullptr ? held : static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - from);
    // The record moves to the window where these bytes end, as a stream
    // that read them line by line would stand.
    if (a == nullptr) {
        f->pos = static_cast<std::int16_t>(f->pos + static_cast<std::int16_t>(n));
    } else {
        const std::size_t at = a->wstart + static_cast<std::size_t>(f->pos) + n;
        std::size_t start = at / iol_bufsize * iol_bufsize;
        if (start == a->len) start -= iol_bufsize;  // the end of the last window
        if (start != a->wstart) {
            a->wstart = start;
            set_window(f, *a, start, std::min<std::size_t>(iol_bufsize, a->len - start));
        }
        f->pos = static_cast<std::int16_t>(at - start);
    }
    *data = from;
    return static_cast<std::int32_t>(n);
}

std::int16_t iol_seek(iol_file* f, std::int64_t position) {
    if (f->pos < 0) return -1;  // no read stream
    if (plat_seek(f->handle, static_cast<long>(position)) < 0) return -1;
    f->count = 0;
    f->pos = 0;
    if (read_ahead* a = ahead_of(f)) {
        a->file_pos = position;
        a->len = 0;
        a->wstart = 0;
    }
    return 0;
}

std::int16_t iol_close(iol_file* f) {
    if (f->handle == closed_handle) return 0;
    // A record that holds a handle this module never gave it (one that was
    // not cleared first) is not closed: the handle belongs to someone else.
    if (!tracked(f)) return 0;
    drop_ahead(f);
    const int closed = plat_close(f->handle);
    f->handle = closed_handle;
    lst_remove(open_list(), &f->link);
    return closed < 0 ? -1 : 0;
}
