// topicgen: the line reader over the help source. A line may be of any
// length, yet no line is ever held whole: tg_line gets the first tg_keep
// bytes of its text, and whoever needs the rest (the tag marks of a text
// line, the copy of a page) takes it in pieces, straight from the bytes the
// stream has read ahead.
//
// A line ends after a line feed or a byte 138 and at the end of the source
// (a Ctrl-Z ends it). Its text is its bytes with bit 7 cleared, up to the
// first CR, LF or NUL, without trailing blanks.
#include <algorithm>
#include <cstring>

#include "tg.h"
#include "state.h"
#include "mem.h"

namespace {

// Source bytes the stream has handed over and no line has consumed yet;
// they stay valid until the next operation on the stream.
const std::uint8_t* tg_held = nullptr;
std::size_t tg_heldn = 0;
bool tg_inline = false;  // a line is begun and its end not yet consumed
bool tg_cut = false;     // its text has ended (CR, LF or NUL met); the rest is passed over
bool tg_nomemline = false;  // no memory for tg_line's part of the line

const state_resetter tg_line_resetter(tg_linereset);

// Whether the line read has more text than tg_line holds.
bool tg_linemore() { return tg_inline && !tg_cut; }

[[noreturn]] void tg_readfail() { tg_error("error reading input file"); }

// Makes sure bytes are held: false at the end of the source.
bool tg_fill() {
    if (tg_heldn > 0) return true;
    const std::int32_t n = iol_getblock(&tg_input, &tg_held);
    if (n < 0) tg_readfail();
    tg_heldn = static_cast<std::size_t>(n);
    return n > 0;
}

// What ends a line in the source (LF, and the byte 138 the old editors
// wrote), and what the text of a line must look at: CR, LF, NUL and any byte
// with bit 7 set.
constexpr str_stops line_ends = {{10, 138}, 2};
constexpr str_stops text_stops = {{'\r', '\n', '\0'}, 3, {}, 0, true};

// Consumes the next piece of the current line, at most max bytes of it, and
// hands its text to take(text, n) in runs (nothing once the text has ended).
// False when the line was over already.
template <class Take>
bool tg_piece(std::size_t max, Take&& take) {
    if (!tg_inline) return false;
    if (!tg_fill()) {
        tg_inline = false;
        return false;
    }
    std::size_t n = std::min(max, tg_heldn);
    const std::uint8_t* p = tg_held;
    const std::uint8_t* end = str_find(p, p + n, line_ends);
    const bool last = end != p + n;
    if (last) n = static_cast<std::size_t>(end - p) + 1;
    tg_held += n;
    tg_heldn -= n;
    tg_srcpos += static_cast<std::int64_t>(n);
    if (last) tg_inline = false;
    if (tg_cut) return true;
    // The text: runs of plain bytes as they stand, a byte with bit 7 set
    // without it, up to the first CR, LF or NUL (bit 7 cleared first).
    const std::uint8_t* const stop = p + n;
    while (p < stop) {
        const std::uint8_t* q = str_find(p, stop, text_stops);
        if (q > p) take(reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p));
        if (q == stop) break;
        const char c = static_cast<char>(*q & 0x7F);
        if (c == '\r' || c == '\n' || c == '\0') {
            tg_cut = true;
            break;
        }
        take(&c, 1);
        p = q + 1;
    }
    return true;
}

}  // namespace

void tg_endline() {
    while (tg_piece(SIZE_MAX, [](const char*, std::size_t) {})) {
    }
}

std::int32_t tg_getline() {
    tg_endline();
    tg_line.clear();
    // A read that fails before the line begins adds no line: a failure
    // before the first line is reported for line 0, the lines read so far.
    const bool any = tg_fill();
    tg_lineno = static_cast<std::int16_t>(tg_lineno + 1);
    ++tg_srcline;
    if (!any) return 0;
    tg_inline = true;
    tg_cut = false;
    tg_nomemline = false;
    const std::int64_t start = tg_srcpos;
    while (tg_line.size() < tg_keep && !tg_cut &&
           tg_piece(tg_keep - tg_line.size(), [](const char* text, std::size_t n) {
               if (tg_nomemline) return;
               if (tg_line.size() + n > tg_line.capacity() &&
                   !mem_reserve(tg_line, std::max(2 * tg_line.capacity() + 128, tg_line.size() + n))) {
                   tg_nomemline = true;
                   return;
               }
               tg_line.append(text, n);
           })) {
    }
    if (tg_nomemline) {
        // The line is passed over whole before the report, as it was read.
        tg_endline();
        tg_line.clear();
        tg_error("out of memory");
    }
    if (!tg_linemore()) {
        while (!tg_line.empty() && tg_line.back() == ' ') tg_line.pop_back();
    }
    const std::int64_t n = tg_srcpos - start;
    return n > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(n);
}

void tg_linerest(void (*take)(void* ctx, const char* text, std::size_t n), void* ctx) {
    while (tg_piece(SIZE_MAX, [&](const char* text, std::size_t n) { take(ctx, text, n); })) {
    }
}

std::int64_t tg_passline() {
    tg_endline();
    if (!tg_fill()) return 0;
    const std::int64_t start = tg_srcpos;
    tg_inline = true;
    tg_cut = true;  // nothing of it is wanted
    tg_endline();
    return tg_srcpos - start;
}

bool tg_seek(std::int64_t position) {
    tg_linereset();  // the bytes held are those before the seek
    if (iol_seek(&tg_input, position) != 0) return false;
    tg_srcpos = position;
    return true;
}

void tg_linereset() {
    tg_held = nullptr;
    tg_heldn = 0;
    tg_inline = false;
    tg_cut = false;
    tg_nomemline = false;
}
