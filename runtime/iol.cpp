// Buffered file streams on platform handles: one 512-byte buffer per stream,
// a line reader for definition and source files, buffered writes, and the
// list of open streams so that a program can close them together.
//
// A read stream keeps pos >= 0 (the next unread byte) and count (the valid
// bytes); a write stream has pos == -1 and count bytes waiting.
#include "iol.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "jmp.h"
#include "plat.h"
#include "str.h"

// The list links records through their first member, so a node pointer and a
// record pointer must be the same address.
static_assert(std::is_standard_layout_v<iol_file>);
static_assert(offsetof(iol_file, link) == 0);

namespace {

constexpr std::int16_t closed_handle = -1;
constexpr std::int16_t write_mark = -1;
constexpr std::uint8_t ctrl_z = 26;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t line_feed_high = 138;  // LF with bit 7 set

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

std::int16_t open_stream(iol_file* f, const char* name, plat_open_mode mode,
                         std::int16_t pos) {
    // Opening a record that is open already would link it twice and lose
    // its handle; it is refused and the open stream is left as it is.
    if (tracked(f)) return -1;
    f->count = 0;
    f->pos = pos;
    const int h = plat_open(name, mode);
    if (h < 0) return -1;
    if (h > INT16_MAX) {
        // Not representable in the record's 16-bit handle.
        plat_close(h);
        return -1;
    }
    lst_append(open_list(), &f->link);
    f->handle = static_cast<std::int16_t>(h);
    return f->handle;
}

// Reads one line by the line rules and hands every byte it consumes to
// take(byte); take answers nothing, the caller decides what to keep.
// Returns the bytes consumed, 0 at the end of the input or at a Ctrl-Z,
// negative when the platform read fails.
template <class Take>
std::int64_t read_line(iol_file* f, Take&& take) {
    if (f->pos < 0 || f->count < 0 || f->count > iol_bufsize) return -1;  // not a read stream
    std::int64_t consumed = 0;
    std::int16_t n = f->count;
    std::int16_t i = f->pos;
    for (;;) {
        if (i >= n) {
            const long got = plat_read(f->handle, f->buffer, iol_bufsize);
            if (got < 0) {
                // The buffer's old contents may be gone already; record
                // where the input really stands.
                f->count = n;
                f->pos = i;
                return -1;
            }
            if (got == 0) break;
            n = static_cast<std::int16_t>(got);
            i = 0;
        }
        const std::uint8_t b = f->buffer[i];
        if (b == ctrl_z) break;  // not consumed: every later call stops here too
        ++i;
        take(b);
        ++consumed;
        if (b == line_feed || b == line_feed_high) break;
    }
    f->count = n;
    f->pos = i;
    return consumed;
}

}  // namespace

lst_head* iol_openlist() { return open_list(); }

void iol_clear(iol_file* f) {
    // A record that is still open is closed first: zeroing its links while
    // its neighbours point at it would cut every stream opened after it off
    // the list, and those could then never be flushed or closed.
    if (tracked(f)) iol_close(f);
    *f = iol_file{};
    f->handle = closed_handle;
}

std::int16_t iol_isopen(const iol_file* f) { return f->handle != closed_handle ? 1 : 0; }

std::int16_t iol_openr(iol_file* f, const char* name) {
    return open_stream(f, name, plat_open_mode::read, 0);
}

std::int16_t iol_openw(iol_file* f, const char* name) {
    return open_stream(f, name, plat_open_mode::write, write_mark);
}

std::int16_t iol_opena(iol_file* f, const char* name) {
    return open_stream(f, name, plat_open_mode::append, write_mark);
}

std::int16_t iol_gets(iol_file* f, char* out, std::uint16_t size) {
    // size counts the NUL; a size of 0 leaves no room even for that.
    const std::uint16_t room = size == 0 ? 0 : static_cast<std::uint16_t>(size - 1);
    std::uint16_t stored = 0;
    const std::int64_t consumed = read_line(f, [&](std::uint8_t b) {
        if (stored < room) out[stored++] = static_cast<char>(b);
    });
    // Even a failed read leaves a terminated text behind, never stale bytes.
    if (size != 0) out[stored] = '\0';
    if (consumed < 0) return -1;
    // A line too long for the 16-bit result reports the largest count, so
    // that it still reads as a cut line and never as the end or a failure.
    return consumed > INT16_MAX ? INT16_MAX : static_cast<std::int16_t>(consumed);
}

std::int32_t iol_getline(iol_file* f, std::string& out) {
    out.clear();
    const std::int64_t consumed =
        read_line(f, [&](std::uint8_t b) { out.push_back(static_cast<char>(b)); });
    if (consumed < 0) return -1;
    return consumed > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(consumed);
}

std::int32_t iol_getlinechk(iol_file* f, std::string& out) {
    out.clear();
    bool nomem = false;
    const std::int64_t consumed = read_line(f, [&](std::uint8_t b) {
        if (nomem) return;
        if (out.size() == out.capacity() && !jmp_reserve(out, 2 * out.capacity() + 128)) {
            nomem = true;
            return;
        }
        out.push_back(static_cast<char>(b));
    });
    if (consumed < 0) return -1;
    if (nomem) {
        out.clear();
        return iol_nomem;
    }
    return consumed > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(consumed);
}

std::int16_t iol_seek(iol_file* f, std::int32_t position) {
    // A write stream's waiting bytes would be dropped unwritten.
    if (f->pos < 0) return -1;
    if (plat_seek(f->handle, position) < 0) return -1;
    f->count = 0;
    f->pos = 0;
    return 0;
}

std::int16_t iol_write(iol_file* f, const void* data, std::uint16_t n) {
    if (f->pos != write_mark || f->count < 0 || f->count > iol_bufsize) return -1;
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    std::int16_t i = f->count;
    for (std::uint16_t k = 0; k < n; ++k) {
        if (i >= iol_bufsize) {
            f->count = i;
            // The rest of this call is dropped; the full buffer stays waiting.
            if (iol_flush(f) != 0) return -1;
            i = f->count;
        }
        f->buffer[i++] = p[k];
    }
    f->count = i;
    return 0;
}

std::int16_t iol_flush(iol_file* f) {
    // Only a write stream has bytes waiting.
    if (f->pos != write_mark || f->count <= 0) return 0;
    const long written = plat_write(f->handle, f->buffer, static_cast<std::size_t>(f->count));
    if (written != f->count) return 1;
    f->count = 0;
    return 0;
}

std::int16_t iol_puts(iol_file* f, const char* text) {
    // Written in pieces a 16-bit count can hold, so that no text is cut.
    const char* p = text;
    for (;;) {
        std::uint16_t n = 0;
        while (n < UINT16_MAX && p[n] != '\0') ++n;
        if (n == 0) return 0;
        if (iol_write(f, p, n) != 0) return -1;
        p += n;
    }
}

std::int16_t iol_nl(iol_file* f) { return iol_write(f, "\r\n", 2); }

std::int16_t iol_putline(iol_file* f, const char* text) {
    if (iol_puts(f, text) != 0) return -1;
    return iol_nl(f);
}

std::int16_t iol_close(iol_file* f) {
    if (f->handle == closed_handle) return 0;
    // A record that holds a handle this module never gave it (one that was
    // not cleared first) is not closed: the handle belongs to someone else.
    if (!tracked(f)) return 0;
    bool flush_failed = false;
    if (f->pos == write_mark && f->count > 0) flush_failed = iol_flush(f) != 0;
    // Released even after a failed flush: the waiting bytes are lost.
    const int closed = plat_close(f->handle);
    f->handle = closed_handle;
    lst_remove(open_list(), &f->link);
    if (flush_failed || closed < 0) return -1;
    return 0;
}

std::int16_t iol_closeall() {
    lst_head* head = open_list();
    while (lst_node* n = lst_first(head)) {
        if (iol_close(stream_of(n)) < 0) return -1;
        // A member that a close could not take off (its record was cleared
        // while open) would be met again and again.
        if (lst_first(head) == n) return -1;
    }
    return 0;
}
