// topicgen: the line reader over the help source. A line may be of any
// length, yet no line is ever held whole: tg_line gets the first tg_keep
// bytes of its text, and whoever needs the rest (the tag marks of a text
// line, the copy of a page) pulls it piece by piece with tg_nextpiece,
// straight from the bytes the stream has read ahead.
//
// A line ends after a line feed or a byte 138 and at the end of the source
// (a Ctrl-Z ends it). Its text is its bytes with bit 7 cleared, up to the
// first CR, LF or NUL, without trailing blanks.
//
// Nearly every line is short and plain: it stands whole in the bytes the
// stream holds and has no byte with bit 7 set. Such a line is found by one
// scan that stops at every CR, LF, NUL, tag mark and byte with bit 7 set,
// made over many lines at once (the queue of stops), and its text is taken
// in one copy with the places of its marks. Any other line is read piece by
// piece.
#include <algorithm>
#include <cstring>
#include <span>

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

// The stops (str_textmarks) found ahead in the bytes held, in order: one scan
// over the held bytes finds those of many short lines at a time. Stops
// before tg_held have been consumed by other means and are passed over;
// there is no stop in the bytes before tg_scanned but those queued. A new
// block of the stream, or a seek, empties the queue.
constexpr std::size_t tg_queuecap = 64;
const std::uint8_t* tg_queue[tg_queuecap];
std::size_t tg_queued = 0;     // stops in the queue
std::size_t tg_nextstop = 0;   // the first not yet used
const std::uint8_t* tg_scanned = nullptr;

void tg_queuereset() {
    tg_queued = tg_nextstop = 0;
    tg_scanned = nullptr;
}

const state_resetter tg_line_resetter(tg_linereset);

// Whether the line read has more text than tg_line holds.
bool tg_linemore() { return tg_inline && !tg_cut; }

[[noreturn]] void tg_readfail() { tg_error("error reading input file"); }

// Makes sure bytes are held: false at the end of the source.
bool tg_fill() {
    if (tg_heldn > 0) return true;
    tg_queuereset();  // the stops found are those of the bytes before
    const std::int32_t n = iol_getblock(&tg_input, &tg_held);
    if (n < 0) tg_readfail();
    tg_heldn = static_cast<std::size_t>(n);
    return n > 0;
}

// What ends a line in the source (LF, and the byte 138 the old editors
// wrote) is str_lineends; what the text of a line must look at (CR, LF, NUL
// and any byte with bit 7 set) is str_textstops, and with the tag mark
// str_textmarks: the scan of a line finds its marks and its end together.

// Where the marks of the line read stand in tg_line, when it holds the
// whole line (a whole line is shorter than tg_keep, so it holds fewer marks
// than that).
static_assert(str_textmarks.bytes[3] == static_cast<std::uint8_t>(tg_tagmark));
std::uint16_t tg_markat[tg_keep];
std::size_t tg_nmarks = 0;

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

// Finds the stops after those queued, keeping the ones not yet used (moved
// to the front of the queue): where the stop at index i of the queue is now,
// or tg_nostop when the bytes held have no more or the queue has no room.
constexpr std::size_t tg_nostop = SIZE_MAX;
std::size_t tg_queuemore(std::size_t i) {
    const std::uint8_t* const end = tg_held + tg_heldn;
    const std::uint8_t* const from = tg_scanned != nullptr && tg_scanned > tg_held ? tg_scanned : tg_held;
    if (from >= end) return tg_nostop;
    if (tg_nextstop > 0) {
        std::copy(tg_queue + tg_nextstop, tg_queue + tg_queued, tg_queue);
        tg_queued -= tg_nextstop;
        i -= tg_nextstop;
        tg_nextstop = 0;
    }
    const std::size_t room = tg_queuecap - tg_queued;
    if (room == 0) return tg_nostop;
    std::size_t at[tg_queuecap];
    const std::size_t found = str_findall<str_textmarks>(from, end, at, room);
    for (std::size_t k = 0; k < found; ++k) tg_queue[tg_queued + k] = from + at[k];
    tg_queued += found;
    tg_scanned = found == room ? tg_queue[tg_queued - 1] + 1 : end;
    return found > 0 ? i : tg_nostop;
}

// A line that stands whole in the bytes held, as tg_quickscan finds it.
struct tg_quick {
    std::size_t n;     // its text, trailing blanks not yet cut
    std::size_t used;  // the bytes it takes
    bool ends;         // those bytes end the line (not only its text)
    std::size_t next;  // the first stop of the queue after it
};

// Looks at the next line without consuming it: true when the stop that ends
// its text is a CR, LF or NUL among the bytes held (within tg_keep) and no
// byte before it has bit 7 set. The places of its marks go to tg_markat.
bool tg_quickscan(tg_quick& line) {
    std::size_t i = tg_nextstop;
    while (i < tg_queued && tg_queue[i] < tg_held) ++i;
    tg_nextstop = i;  // those were consumed by other means
    const std::uint8_t* const p = tg_held;
    const std::uint8_t* const limit = p + std::min(tg_keep, tg_heldn);
    std::size_t marks = 0;
    for (;;) {
        if (i == tg_queued && (i = tg_queuemore(i)) == tg_nostop) break;
        const std::uint8_t* const q = tg_queue[i++];
        if (q >= limit || *q >= 0x80) break;  // too far, or a byte to clear
        if (*q == tg_tagmark) {
            tg_markat[marks++] = static_cast<std::uint16_t>(q - p);
            continue;
        }
        tg_nmarks = marks;
        // The line ends at its LF; a CR (or NUL) ends only its text, but a
        // line feed right after the CR is the line's end (a DOS line).
        line.n = static_cast<std::size_t>(q - p);
        line.used = line.n + 1;
        line.ends = *q == '\n';
        if (!line.ends && line.used < tg_heldn && p[line.used] == '\n') {
            ++line.used;
            line.ends = true;
        }
        line.next = i;
        return true;
    }
    tg_nmarks = marks;
    return false;
}

// Consumes the line tg_quickscan found.
void tg_quicktake(const tg_quick& line) {
    tg_nextstop = line.next;
    tg_take(line.used);
    tg_cut = true;
    if (line.ends) tg_inline = false;
}

// The line's text taken in one step, as tg_quickscan found it.
void tg_quickline(const tg_quick& line) {
    // The room grows as the piece-by-piece reading grows it.
    if (line.n > tg_line.capacity() &&
        !mem_reserve(tg_line, std::max(2 * tg_line.capacity() + 128, line.n))) {
        // The line is passed over whole before the report, as it was read.
        tg_endline();
        tg_error("out of memory");
    }
    tg_line.append(reinterpret_cast<const char*>(tg_held), line.n);
    tg_quicktake(line);
    while (!tg_line.empty() && tg_line.back() == ' ') tg_line.pop_back();
}

// The start of every line read: what is left of the last one passed over,
// the line counted; false at the end of the source.
bool tg_linebegin() {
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
    return true;
}

// The places of the marks of a whole line read piece by piece.
void tg_findmarks() {
    tg_nmarks = 0;
    const char* const s = tg_line.data();
    for (std::size_t k = 0; k < tg_line.size(); ++k) {
        const void* m = std::memchr(s + k, tg_tagmark, tg_line.size() - k);
        if (m == nullptr) break;
        k = static_cast<std::size_t>(static_cast<const char*>(m) - s);
        tg_markat[tg_nmarks++] = static_cast<std::uint16_t>(k);
    }
}

}  // namespace

void tg_endline() {
    tg_cut = true;  // nothing more of it is wanted
    tg_passrest();
}

bool tg_linewhole(std::span<const std::uint16_t>* marks) {
    if (tg_linemore()) return false;
    if (marks != nullptr) *marks = {tg_markat, tg_nmarks};
    return true;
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
    if (!tg_linebegin()) return false;
    // Most lines stand whole in the bytes held, and nothing in their text
    // has bit 7 set: one scan finds the CR, LF or NUL that ends the text,
    // and the text is taken in one copy.
    if (tg_quick line; tg_quickscan(line)) {
        tg_quickline(line);
        return true;
    }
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
        tg_findmarks();
    }
    return true;
}

bool tg_gettext(std::string_view word) {
    for (;;) {
        // The command lines that stand whole in the bytes held are read
        // over in place; the last one goes to tg_line before anything else
        // may look at it. Each is read over only where tg_getline would
        // take it in one step and without growing tg_line.
        tg_endline();
        const std::uint8_t* last = nullptr;
        std::size_t lastn = 0;
        tg_quick line;
        bool text = false;  // line is a line of text, found whole
        while (tg_heldn > 0 && tg_quickscan(line)) {
            const char* const at = reinterpret_cast<const char*>(tg_held);
            std::size_t n = line.n;
            while (n > 0 && at[n - 1] == ' ') --n;
            if (n < word.size() || std::memcmp(at, word.data(), word.size()) != 0 ||
                (n > word.size() && static_cast<unsigned char>(at[word.size()]) > 0x20)) {
                text = true;
                break;
            }
            if (!line.ends || line.n > tg_line.capacity()) break;
            last = tg_held;
            lastn = n;
            tg_lineno = static_cast<std::int16_t>(tg_lineno + 1);
            ++tg_srcline;
            tg_inline = true;
            tg_linegiven = false;
            tg_quicktake(line);
        }
        if (text) {
            tg_linebegin();  // true: bytes are held
            tg_quickline(line);
            return true;
        }
        if (last != nullptr) tg_line.assign(reinterpret_cast<const char*>(last), lastn);
        if (!tg_getline()) return false;
        if (!tg_iscommand(word)) return true;
    }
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
    tg_queuereset();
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
