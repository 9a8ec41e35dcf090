// topicgen: the line reader over the help source. A line may be of any
// length, yet no line is ever held whole: tg_line gets the first tg_keep
// bytes of its text, and whoever needs the rest (the tag marks of a text
// line, the copy of a page) pulls it piece by piece with tg_nextpiece,
// straight from the bytes the stream has read ahead.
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
char tg_cleared = '\0';  // a byte with bit 7 set, handed out without it
bool tg_inline = false;  // a line is begun and its end not yet consumed
bool tg_cut = false;     // its text has ended (CR, LF or NUL met); the rest is passed over
bool tg_linegiven = false;  // tg_nextpiece has handed out tg_line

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
// wrote) is str_lineends; what the text of a line must look at (CR, LF, NUL
// and any byte with bit 7 set) is str_textstops.

// Consumes the rest of the current line, when its text has ended before it.
void tg_passrest() {
    while (tg_inline) {
        if (!tg_fill()) {
            tg_inline = false;
            return;
        }
        const std::uint8_t* end = str_find<str_lineends>(tg_held, tg_held + tg_heldn);
        const bool last = end != tg_held + tg_heldn;
        const std::size_t n = last ? static_cast<std::size_t>(end - tg_held) + 1 : tg_heldn;
        tg_held += n;
        tg_heldn -= n;
        tg_srcpos += static_cast<std::int64_t>(n);
        if (last) tg_inline = false;
    }
}

// Consumes n held bytes of the line.
void tg_take(std::size_t n) {
    tg_held += n;
    tg_heldn -= n;
    tg_srcpos += static_cast<std::int64_t>(n);
}

// The next run of the line's text from the stream, consuming at most max
// bytes for it: runs of plain bytes as they stand, a byte with bit 7 set
// without it, up to the first CR, LF or NUL (bit 7 cleared first). One scan
// finds both where the text stops and where the line ends: LF stops the
// text too, and byte 138 is one with bit 7 set. False when the text has
// ended.
bool tg_rawpiece(std::size_t max, std::string_view& piece) {
    if (tg_cut || !tg_inline) return false;
    if (!tg_fill()) {
        tg_inline = false;
        return false;
    }
    const std::uint8_t* p = tg_held;
    const std::size_t limit = std::min(max, tg_heldn);
    const std::uint8_t* q = str_find<str_textstops>(p, p + limit);
    if (q > p) {
        // The plain bytes before the stop (or the limit) first.
        piece = {reinterpret_cast<const char*>(p), static_cast<std::size_t>(q - p)};
        tg_take(static_cast<std::size_t>(q - p));
        return true;
    }
    const std::uint8_t b = *q;
    tg_take(1);
    if (b == 10 || b == 138) {
        tg_inline = false;  // the line's end, which ends its text too
        tg_cut = true;
        return false;
    }
    const char c = static_cast<char>(b & 0x7F);
    if (c == '\r' || c == '\n' || c == '\0') {
        tg_cut = true;  // the text has ended; the rest of the line is passed over
        return false;
    }
    tg_cleared = c;
    piece = {&tg_cleared, 1};
    return true;
}

}  // namespace

void tg_endline() {
    tg_cut = true;  // nothing more of it is wanted
    tg_passrest();
}

bool tg_nextpiece(std::string_view& piece) {
    if (!tg_linegiven) {
        tg_linegiven = true;
        if (!tg_line.empty()) {
            piece = tg_line;
            return true;
        }
    }
    return tg_rawpiece(SIZE_MAX, piece);
}

bool tg_getline() {
    tg_endline();
    tg_line.clear();
    // A read that fails before the line begins adds no line: a failure
    // before the first line is reported for line 0, the lines read so far.
    const bool any = tg_fill();
    tg_lineno = static_cast<std::int16_t>(tg_lineno + 1);
    ++tg_srcline;
    if (!any) return false;
    tg_inline = true;
    tg_cut = false;
    tg_linegiven = false;
    bool nomem = false;
    std::string_view piece;
    while (tg_line.size() < tg_keep && tg_rawpiece(tg_keep - tg_line.size(), piece)) {
        if (nomem) continue;
        if (tg_line.size() + piece.size() > tg_line.capacity() &&
            !mem_reserve(tg_line, std::max(2 * tg_line.capacity() + 128, tg_line.size() + piece.size()))) {
            nomem = true;
            continue;
        }
        tg_line.append(piece);
    }
    if (nomem) {
        // The line is passed over whole before the report, as it was read.
        tg_endline();
        tg_line.clear();
        tg_error("out of memory");
    }
    if (!tg_linemore()) {
        while (!tg_line.empty() && tg_line.back() == ' ') tg_line.pop_back();
    }
    return true;
}

bool tg_passline() {
    tg_endline();
    if (!tg_fill()) return false;
    tg_inline = true;
    tg_cut = true;  // nothing of it is wanted
    tg_endline();
    return true;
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
    tg_linegiven = true;
}

bool tg_nextrun(tg_linerun& line, tg_run& run) {
    for (;;) {
        std::string_view& piece = line.piece;
        if (piece.empty()) {
            if (!tg_nextpiece(piece)) return false;  // the blanks held back end the line
            continue;
        }
        const void* m = std::memchr(piece.data(), tg_tagmark, piece.size());
        const std::size_t n = m == nullptr ? piece.size() : static_cast<std::size_t>(static_cast<const char*>(m) - piece.data());
        std::size_t k = n;
        while (k > 0 && piece[k - 1] == ' ') --k;
        if (k == 0 && n > 0) {
            line.blanks += n;
            piece.remove_prefix(n);
            continue;
        }
        // A text or a mark follows: the blanks held back before it are text.
        if (line.blanks > 0) {
            run = {tg_runkind::blanks, {}, line.blanks};
            line.blanks = 0;
            return true;
        }
        if (n == 0) {
            piece.remove_prefix(1);
            run = {tg_runkind::mark, {}, 0};
            return true;
        }
        run = {tg_runkind::text, piece.substr(0, k), k};
        piece.remove_prefix(k);
        return true;
    }
}
