// diagsift: decides whether a compiler run had problems, by plain substring
// tests on each line of its captured messages. All offending lines are
// listed before the verdict, so the operator sees every one of them.
//
// The line test. The old compilers' rules come first: a line with "Error" is
// unacceptable unless it is the clean error summary; otherwise one with
// "Fatal" is; otherwise one with "Warning" is, unless it holds an accepted
// warning text. A line those rules leave acceptable is then tested, with
// escape sequences left out (CSI: ESC [, parameter bytes, a final byte; OSC:
// ESC ] up to BEL or ESC \), for what gcc, clang, the linkers, make and Ninja
// write when a build fails: ": error:", ": fatal error:", ": internal
// compiler error:", "undefined reference to" and "multiple definition of"
// anywhere, "FAILED: " (Ninja's failed edge), "make: *** " and
// "make[N]: *** " (make's errors) at the start of the line make it
// unacceptable, and so does ": warning:" without an accepted text. The
// accepted texts are the old compilers' three and those of --accept. With
// --gnu the old compilers' rules and texts are left out: "Error", "Fatal" and
// "Warning" are plain words, and only the texts of --accept accept a warning.
//
// The old compilers' rules read the line as it is, but for its OSC
// sequences: an OSC's text (the target of a hyperlink, say) is never shown,
// and gcc's links to its manual hold "Warning". A line that ends inside an
// OSC has no sequence that is closed there: then no OSC is left out of it.
// Every test is a case-sensitive substring search; a NUL byte counts as the
// blank the screen shows for it.
#include "diagsift.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#include "plat.h"
#include "runtime.h"
#include "win.h"

std::string diag_file;
std::int16_t diag_count = 0;
std::vector<std::string> diag_accept;
bool diag_gnu = false;

namespace {

// The texts the line test looks for, each with a mark of its own.
enum : std::uint16_t {
    t_error = 1,          // "Error"
    t_errnone = 2,        // "Error messages:    None"
    t_fatal = 4,          // "Fatal"
    t_warning = 8,        // "Warning"
    t_tlink = 16,         // "Warning: use /e with TLINK"
    t_warnnone = 32,      // "Warning messages:  None"
    t_cerror = 64,        // ": error:"
    t_cfatal = 128,       // ": fatal error:"
    t_undefined = 256,    // "undefined reference to"
    t_multiple = 512,     // "multiple definition of"
    t_cwarning = 1024,    // ": warning:"
    t_ice = 2048,         // ": internal compiler error:"
    t_failed = 4096,      // "FAILED: " at the start of the line
    t_make = 8192,        // "make: *** " or "make[N]: *** " at the start of the line
    t_escape = 16384,     // not a text: the line holds an ESC
};
// The marks that the old compilers' rules read, those that the newer forms
// read, and those of the newer forms that make a line unacceptable.
constexpr std::uint16_t old_marks = t_error | t_errnone | t_fatal | t_warning | t_tlink | t_warnnone;
constexpr std::uint16_t new_marks =
    t_cerror | t_cfatal | t_undefined | t_multiple | t_cwarning | t_ice | t_failed | t_make | t_tlink | t_warnnone;
constexpr std::uint16_t new_bad = t_cerror | t_cfatal | t_undefined | t_multiple | t_ice | t_failed | t_make;

// Known when compiling, so that the search for it in a line is unrolled.
constexpr char proto_text[] = "Call to function with no prototype";

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t bel = 0x07;
constexpr std::uint8_t high_end = 138;  // LF with bit 7 set: a line end too

// A byte as the test sees it: a NUL is the blank the screen shows for it.
inline std::uint8_t seen(std::uint8_t b) { return b == 0 ? ' ' : b; }

// The bytes of s from at on as the test sees them.
void blank_nuls(std::string& s, std::size_t at) {
    for (char* z = s.data() + at; (z = static_cast<char*>(std::memchr(z, 0, s.size() - static_cast<std::size_t>(z - s.data())))) != nullptr;)
        *z = ' ';
}

// Whether text stands at d[at...] inside the n bytes at d: its first and
// last bytes, then all of it; a NUL in the line can stand for a blank of the
// text, which only a byte-by-byte compare sees.
bool same_at(const std::uint8_t* d, std::size_t at, std::size_t n, std::string_view text) {
    const std::size_t len = text.size();
    if (at > n || n - at < len) return false;
    if (len == 0) return true;
    if (seen(d[at]) != static_cast<std::uint8_t>(text[0]) ||
        seen(d[at + len - 1]) != static_cast<std::uint8_t>(text[len - 1]))
        return false;
    if (std::memcmp(d + at, text.data(), len) == 0) return true;
    if (text.find(' ') == std::string_view::npos) return false;
    for (std::size_t k = 1; k + 1 < len; ++k)
        if (seen(d[at + k]) != static_cast<std::uint8_t>(text[k])) return false;
    return true;
}
// Bytes of memory as one number, for a compare of several at once.
template <class Word>
inline Word word_at(const void* p) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The bytes of a word that are b, as their top bits (exact, byte by byte).
inline std::uint64_t byte_bits(std::uint64_t w, std::uint8_t b) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t x = w ^ (b * ones);                                 // b is now 0
    const std::uint64_t nonzero = ((x & (0x7F * ones)) + 0x7F * ones) | x;  // top bit: not 0
    return ~nonzero & (0x80 * ones);
}

// Whether the bytes at d are those of a text known when compiling, compared
// a word at a time (the last word may overlap the one before it).
template <std::size_t N>
inline bool equal_text(const std::uint8_t* d, const char (&text)[N]) {
    constexpr std::size_t len = N - 1;
    if constexpr (len >= 8) {
        for (std::size_t k = 0; k + 8 <= len; k += 8)
            if (word_at<std::uint64_t>(d + k) != word_at<std::uint64_t>(text + k)) return false;
        return len % 8 == 0 || word_at<std::uint64_t>(d + len - 8) == word_at<std::uint64_t>(text + len - 8);
    } else if constexpr (len >= 4) {
        return word_at<std::uint32_t>(d) == word_at<std::uint32_t>(text) &&
               word_at<std::uint32_t>(d + len - 4) == word_at<std::uint32_t>(text + len - 4);
    } else {
        return std::memcmp(d, text, len) == 0;
    }
}

// The same as same_at above for a text known when compiling.
template <std::size_t N>
[[gnu::always_inline]] inline bool same_at(const std::uint8_t* d, std::size_t at, std::size_t n,
                                           const char (&text)[N]) {
    constexpr std::size_t len = N - 1;
    if (at > n || n - at < len) return false;
    if (seen(d[at]) != static_cast<std::uint8_t>(text[0]) ||
        seen(d[at + len - 1]) != static_cast<std::uint8_t>(text[len - 1]))
        return false;
    if (equal_text(d + at, text)) return true;
    if (std::string_view(text, len).find(' ') == std::string_view::npos) return false;
    for (std::size_t k = 1; k + 1 < len; ++k)
        if (seen(d[at + k]) != static_cast<std::uint8_t>(text[k])) return false;
    return true;
}

// Where lines begin in the bytes a search looks at: at the first byte
// (first), and after each line end (ends: the bytes are a piece of the log
// rather than one line).
struct line_starts {
    bool first;
    bool ends;
};
inline bool begins_line(const std::uint8_t* d, std::size_t s, line_starts starts) {
    return s == 0 ? starts.first : starts.ends && (d[s - 1] == '\n' || d[s - 1] == high_end);
}

// Whether "make[N]: *** " (N one or more digits) begins a line at d[s].
bool make_level_at(const std::uint8_t* d, std::size_t s, std::size_t n, line_starts starts) {
    if (!same_at(d, s, n, "make[") || !begins_line(d, s, starts)) return false;
    std::size_t j = s + 5;
    while (j < n && d[j] >= '0' && d[j] <= '9') ++j;
    return j > s + 5 && same_at(d, j, n, "]: *** ");
}

// The texts that a stop of str_diagstops at d[i] shows (of the n bytes at d);
// 0 for none. Each text is found from the pair that it holds ("Warning" from
// its "rn", two bytes in; "make: *** " from its "e:"), byte 138 shows none.
// A pair stops the search only where its second byte is in the range, so
// d[i + 1] is there to read.
[[gnu::always_inline]] inline std::uint16_t texts_at(const std::uint8_t* d, std::size_t i, std::size_t n, line_starts starts) {
    std::uint16_t f = 0;
    switch (d[i]) {
    case 'r':
        if (d[i + 1] == 'r') {
            if (i >= 1 && same_at(d, i - 1, n, "Error")) {
                f |= t_error;
                if (same_at(d, i + 4, n, " messages:    None")) f |= t_errnone;
            }
            if (i >= 3 && same_at(d, i - 3, n, ": error:")) f |= t_cerror;
            if (i >= 9 && same_at(d, i - 9, n, ": fatal error:")) f |= t_cfatal;
            if (i >= 21 && same_at(d, i - 21, n, ": internal compiler error:")) f |= t_ice;
        } else if (d[i + 1] == 'n') {
            // The longer texts begin with "Warning": only what follows is
            // compared again.
            if (i >= 2 && same_at(d, i - 2, n, "Warning")) {
                f |= t_warning;
                if (same_at(d, i + 5, n, ": use /e with TLINK")) f |= t_tlink;
                else if (same_at(d, i + 5, n, " messages:  None")) f |= t_warnnone;
            }
            if (i >= 4 && same_at(d, i - 4, n, ": warning:")) f |= t_cwarning;
        }
        break;
    case 'F':
        if (same_at(d, i, n, "Fatal")) f |= t_fatal;
        else if (same_at(d, i, n, "FAILED: ") && begins_line(d, i, starts)) f |= t_failed;
        break;
    case 'e':
        if (d[i + 1] == 'f') {
            if (i >= 3 && same_at(d, i - 3, n, "undefined reference to")) f |= t_undefined;
            if (i >= 10 && same_at(d, i - 10, n, "multiple definition of")) f |= t_multiple;
        } else if (i >= 3) {
            // "e:" ends "make: *** ", "e[" begins "make[N]: *** ".
            const bool make = d[i + 1] == ':' ? same_at(d, i - 3, n, "make: *** ") && begins_line(d, i - 3, starts)
                                              : make_level_at(d, i - 3, n, starts);
            if (make) f |= t_make;
        }
        break;
    case esc:
        f |= t_escape;
        break;
    default:
        break;
    }
    return f;
}

// The stops among the n bytes at d from a place on, in order, found a batch
// at a time.
class hit_cursor {
public:
    hit_cursor(const std::uint8_t* d, std::size_t n, std::size_t from) : d_(d), n_(n), from_(from) {}

    // The next stop (n when there is none left); take() moves past it.
    std::size_t peek() {
        if (k_ == got_) refill();
        return k_ < got_ ? at_[k_] : n_;
    }
    void take() { ++k_; }

private:
    void refill() {
        k_ = 0;
        got_ = from_ < n_ ? str_findall<str_diagstops>(d_ + from_, d_ + n_, at_, batch) : 0;
        for (std::size_t i = 0; i < got_; ++i) at_[i] += from_;
        from_ = got_ == batch ? at_[got_ - 1] + 1 : n_;
    }

    static constexpr std::size_t batch = 64;
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t from_;
    std::size_t at_[batch] = {};
    std::size_t got_ = 0;
    std::size_t k_ = 0;
};

// The marks of every text found from a stop among the n bytes at d.
std::uint16_t texts_in(const std::uint8_t* d, std::size_t n, line_starts starts) {
    std::uint16_t f = 0;
    hit_cursor hits(d, n, 0);
    for (std::size_t h = hits.peek(); h < n; h = hits.peek()) {
        hits.take();
        f = static_cast<std::uint16_t>(f | texts_at(d, h, n, starts));
    }
    return f;
}

// Whether text stands anywhere among the n bytes at d.
bool holds(const std::uint8_t* d, std::size_t n, std::string_view t) {
    if (t.empty()) return true;
    if (t.size() > n) return false;
    const std::size_t last = n - t.size();  // the last place it can start at
    for (std::size_t i = 0; i <= last; ++i) {
        // A blank can stand for a NUL, so only another first byte is sought
        // with memchr.
        if (t[0] != ' ') {
            const void* at = std::memchr(d + i, t[0], last + 1 - i);
            if (at == nullptr) return false;
            i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - d);
        }
        if (same_at(d, i, n, t)) return true;
    }
    return false;
}

// The same for a text known when compiling whose first and last bytes are
// no blanks: the places where both stand are found eight at a time.
template <std::size_t N>
bool holds(const std::uint8_t* d, std::size_t n, const char (&text)[N]) {
    constexpr std::size_t len = N - 1;
    if (n < len) return false;
    const std::size_t places = n - len + 1;
    std::size_t i = 0;
    for (; i + 8 <= places; i += 8) {
        std::uint64_t both = byte_bits(word_at<std::uint64_t>(d + i), static_cast<std::uint8_t>(text[0])) &
                             byte_bits(word_at<std::uint64_t>(d + i + len - 1), static_cast<std::uint8_t>(text[len - 1]));
        for (; both != 0; both &= both - 1)
            if (same_at(d, i + static_cast<std::size_t>(std::countr_zero(both)) / 8, n, text)) return true;
    }
    for (; i < places; ++i)
        if (same_at(d, i, n, text)) return true;
    return false;
}

// What a line holds, as the verdict needs it: the marks of the line as the
// old rules read it (old) and of the line without its escape sequences
// (now), and whether each holds an accepted text that is not marked (the
// prototype warning's, or one the user gave).
struct line_marks {
    std::uint16_t old = 0;
    std::uint16_t now = 0;
    bool old_accepted = false;
    bool now_accepted = false;
};

inline bool verdict(const line_marks& m) {
    if (!diag_gnu) {
        bool bad = false;
        if (m.old & t_error) bad = (m.old & t_errnone) == 0;
        else if (m.old & t_fatal) bad = true;
        else if (m.old & t_warning) bad = (m.old & (t_tlink | t_warnnone)) == 0 && !m.old_accepted;
        if (bad) return true;
    }
    if (m.now & new_bad) return true;
    if (m.now & t_cwarning) {
        const bool builtin = !diag_gnu && (m.now & (t_tlink | t_warnnone)) != 0;
        return !builtin && !m.now_accepted;
    }
    return false;
}

// ---- escape sequences ---------------------------------------------------------

// A line as one of the rules reads it, built a byte at a time: with its CSI
// sequences (ESC [ over parameter and intermediate bytes 0x20-0x3F to a
// final byte 0x40-0x7E, or up to a byte that cannot belong to it, which is
// read), with its OSC sequences (ESC ] up to BEL or ESC \), or both, left
// out.
class esc_filter {
public:
    esc_filter(bool csi, bool osc) : csi_(csi), osc_(osc) {}

    void reset() { state_ = plain; }

    // Appends what the n bytes at p leave to out.
    void take(const std::uint8_t* p, std::size_t n, std::string& out) {
        if (state_ == plain && std::memchr(p, esc, n) == nullptr) {
            out.append(reinterpret_cast<const char*>(p), n);
            return;
        }
        for (std::size_t i = 0; i < n; ++i) put(p[i], out);
    }

    // The line has ended: an ESC that began nothing is read.
    void finish(std::string& out) {
        if (state_ == after_esc) out += static_cast<char>(esc);
        if (state_ != in_osc && state_ != osc_esc) state_ = plain;
    }

    // Whether the line so far ends inside an OSC sequence.
    bool in_osc_sequence() const { return state_ == in_osc || state_ == osc_esc; }

private:
    enum esc_state { plain, after_esc, in_csi, in_osc, osc_esc };

    void put(std::uint8_t b, std::string& out) {
        switch (state_) {
        case in_csi:
            if (b >= 0x20 && b <= 0x3F) return;
            state_ = plain;
            if (b >= 0x40 && b <= 0x7E) return;
            break;
        case in_osc:
            if (b == bel) state_ = plain;
            else if (b == esc) state_ = osc_esc;
            return;
        case osc_esc:
            if (b == '\\') state_ = plain;
            else if (b != esc) state_ = in_osc;
            return;
        case after_esc:
            state_ = plain;
            if (csi_ && b == '[') {
                state_ = in_csi;
                return;
            }
            if (osc_ && b == ']') {
                state_ = in_osc;
                return;
            }
            out += static_cast<char>(esc);
            break;
        case plain:
            break;
        }
        if (b == esc) state_ = after_esc;
        else out += static_cast<char>(b);
    }

    bool csi_;
    bool osc_;
    esc_state state_ = plain;
};

}  // namespace

// ---- the exact test ---------------------------------------------------------
//
// The line test over a line fed in pieces of any size, in fixed memory: each
// piece is turned into the views the rules read (the line with NUL as a
// blank; that without its OSC sequences; without its CSI sequences; without
// both), and each view, behind the last bytes of the one before (so a text
// cut by a piece's end is found), is searched for every text. Until the
// line shows an ESC the four views are one. The sifter uses it for the few
// lines that need it (a line with an ESC, one whose verdict hangs on a text
// the user accepts, one longer than what the sifter holds); diag_isbad is
// it.
class diag_judge {
public:
    explicit diag_judge(const std::vector<std::string>& accept) {
        std::size_t longest = std::string_view(": internal compiler error:").size();
        if (!diag_gnu) accepted_.push_back(proto_text);
        for (const std::string& a : accept) accepted_.push_back(a);
        for (std::string_view a : accepted_) longest = std::max(longest, a.size());
        // Room too for a line-start text with a long make level.
        keep_ = std::max<std::size_t>(longest - 1, 63);
        for (view& v : views_) v.text.reserve(chunk + keep_ + 1);
    }

    void reset() {
        for (view& v : views_) {
            v.text.clear();
            v.cut = false;
            v.marks = 0;
            v.accepted = false;
            v.filter.reset();
        }
        escaped_ = false;
    }

    void feed(const std::uint8_t* p, std::size_t n) {
        while (n > 0) {
            const std::size_t k = std::min(n, chunk);
            take(p, k);
            p += k;
            n -= k;
        }
    }

    // The verdict on the line fed since the reset.
    bool bad() {
        if (escaped_) {
            for (view& v : views_) v.filter.finish(v.text);
            search();
        }
        const view& raw = views_[0];
        if (!escaped_) return verdict({raw.marks, raw.marks, raw.accepted, raw.accepted});
        const bool open = views_[1].filter.in_osc_sequence() || views_[3].filter.in_osc_sequence();
        const view& old = open ? views_[0] : views_[1];
        const view& now = open ? views_[2] : views_[3];
        return verdict({static_cast<std::uint16_t>(old.marks & old_marks),
                        static_cast<std::uint16_t>(now.marks & new_marks), old.accepted, now.accepted});
    }

private:
    static constexpr std::size_t chunk = 65536;

    struct view {
        explicit view(esc_filter f) : filter(f) {}
        esc_filter filter;
        std::string text;       // the last bytes searched, then the new ones
        bool cut = false;       // bytes have been dropped from its front
        std::uint16_t marks = 0;
        bool accepted = false;
    };

    void take(const std::uint8_t* p, std::size_t n) {
        // The bytes as the test sees them: a NUL is a blank.
        seen_.assign(reinterpret_cast<const char*>(p), n);
        blank_nuls(seen_, 0);
        const auto* s = reinterpret_cast<const std::uint8_t*>(seen_.data());
        if (!escaped_ && std::memchr(s, esc, n) != nullptr) {
            // From here on the views part: each starts as the one view was.
            escaped_ = true;
            for (std::size_t k = 1; k < views_.size(); ++k) {
                views_[k].text = views_[0].text;
                views_[k].cut = views_[0].cut;
                views_[k].marks = views_[0].marks;
                views_[k].accepted = views_[0].accepted;
            }
        }
        if (!escaped_) {
            views_[0].text.append(seen_);
        } else {
            for (view& v : views_) v.filter.take(s, n, v.text);
        }
        search();
    }

    // Searches the views and keeps only their last bytes, where a text that
    // goes on in the next piece starts.
    void search() {
        const std::size_t used = escaped_ ? views_.size() : 1;
        for (std::size_t k = 0; k < used; ++k) {
            view& v = views_[k];
            const auto* t = reinterpret_cast<const std::uint8_t*>(v.text.data());
            v.marks = static_cast<std::uint16_t>(v.marks | texts_in(t, v.text.size(), {!v.cut, false}));
            for (std::string_view a : accepted_)
                if (!v.accepted && holds(t, v.text.size(), a)) v.accepted = true;
            if (v.text.size() > keep_) {
                v.text.erase(0, v.text.size() - keep_);
                v.cut = true;
            }
        }
    }

    std::vector<std::string_view> accepted_;
    std::size_t keep_ = 0;
    // The line as it is, without its OSC sequences, without its CSI
    // sequences, without both.
    std::array<view, 4> views_ = {view{esc_filter(false, false)}, view{esc_filter(false, true)},
                                  view{esc_filter(true, false)}, view{esc_filter(true, true)}};
    bool escaped_ = false;  // the line has shown an ESC
    std::string seen_;
};

namespace {

// The line as --batch lists it: without its CSI and OSC sequences, or, when
// it ends inside an OSC sequence, without its CSI sequences alone.
std::string listed_plain(const std::string& text) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(text.data());
    std::string out;
    esc_filter both(true, true);
    both.take(p, text.size(), out);
    both.finish(out);
    if (!both.in_osc_sequence()) return out;
    out.clear();
    esc_filter csi(true, false);
    csi.take(p, text.size(), out);
    csi.finish(out);
    return out;
}

// Lists one offending line. A line end, CR LF or the bare LF of a log
// captured on this system, becomes the console's own line end, so that every
// listed line starts in the first column. A last line without an end is
// shown without a break. Of a line longer than what is held, its first
// 64 KiB are shown. In batch mode each line stands behind the log's name and
// its number in the log, as an error of the build, without its escape
// sequences, and always ends its line.
void diag_show(std::string& text, std::int64_t length, std::uint8_t last, std::int64_t number) {
    if (diag_count == 0 && !front_batch) vid_nl();
    if (diag_count < std::numeric_limits<std::int16_t>::max()) ++diag_count;
    bool ended = last == '\n';
    if (length > static_cast<std::int64_t>(diag_hold)) {
        text.resize(diag_hold - 2);
    } else if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
    } else {
        ended = false;
    }
    if (front_batch) {
        front_head(front_kind::error, static_cast<std::int32_t>(std::min<std::int64_t>(number, INT32_MAX)));
        if (text.find(static_cast<char>(esc)) != std::string::npos) text = listed_plain(text);
        front_sayglyphs(text.data(), text.size());
        front_endline();
        return;
    }
    if (ended) vid_putline(text.c_str());
    else vid_puts(text.c_str());
}

// Appends from's n bytes to to as far as it holds less than diag_hold, NUL
// bytes as blanks.
void hold(std::string& to, const std::uint8_t* from, std::size_t n) {
    const std::size_t k = std::min(n, diag_hold - std::min(to.size(), diag_hold));
    const std::size_t at = to.size();
    to.append(reinterpret_cast<const char*>(from), k);
    blank_nuls(to, at);
}

// The index after the last line end (LF or byte 138) in d[from, to), or from
// when none. The line is mostly short: it is looked for a word at a time.
std::size_t after_last_end(const std::uint8_t* d, std::size_t from, std::size_t to) {
    std::size_t i = to;
    for (; i >= from + 8; i -= 8) {
        const std::uint64_t w = word_at<std::uint64_t>(d + i - 8);
        if (const std::uint64_t b = byte_bits(w, '\n') | byte_bits(w, high_end); b != 0)
            return i - 8 + static_cast<std::size_t>(63 - std::countl_zero(b)) / 8 + 1;
    }
    for (; i > from; --i)
        if (d[i - 1] == '\n' || d[i - 1] == high_end) return i;
    return from;
}

}  // namespace

// ---- the sifter ---------------------------------------------------------
//
// A piece is searched for the places where a text can be found from (see
// str_diagstops). The lines between them are passed over without being
// looked at, and so is a place that shows no text; only a line that holds
// one is found (its start and its end) and judged whole. A line that goes on into the next piece is held (its first
// diag_hold bytes) and judged whole when it ends; one longer than that is
// fed to the exact test from its first byte on.

diag_sifter::diag_sifter(report_fn on_bad, bool count_lines)
    : report_(on_bad), count_lines_(count_lines), judge_(std::make_unique<diag_judge>(diag_accept)) {
    held_.reserve(diag_hold);
}

diag_sifter::~diag_sifter() = default;

// The verdict on a whole line (its line end included) of n bytes at line,
// which holds the texts of marks where they can be found from a stop.
bool diag_sifter::judge(const std::uint8_t* line, std::size_t n, std::uint16_t marks) {
    if ((marks & t_escape) == 0) {
        // The line is its own view without escape sequences.
        line_marks m{marks, marks, false, false};
        if (!verdict(m)) return false;
        m.old_accepted = m.now_accepted = true;
        if (verdict(m)) return true;  // no accepted text would help
        if (!diag_gnu && holds(line, n, proto_text)) return false;
        if (diag_accept.empty()) return true;
    }
    judge_->reset();
    judge_->feed(line, n);
    return judge_->bad();
}

// Counts the line ends among the bytes of the piece at d up to to, found a
// batch at a time by the byte search.
void diag_sifter::count_to(const std::uint8_t* d, std::size_t to) {
    if (!count_lines_ || to <= counted_) return;
    constexpr std::size_t batch = 256;
    std::size_t at[batch];
    for (const std::uint8_t* p = d + counted_;;) {
        const std::size_t got = str_findall<str_lineends>(p, d + to, at, batch);
        ends_ += static_cast<std::int64_t>(got);
        if (got < batch) break;
        p += at[got - 1] + 1;
    }
    counted_ = to;
}

// Reports the line that report holds, the ends_ + 1st of the log.
void diag_sifter::report(std::int64_t length, std::uint8_t last) {
    report_(held_, length, last, count_lines_ ? ends_ + 1 : 0);
}

// The n bytes at from (n > 0) belong to the line under way.
void diag_sifter::carry(const std::uint8_t* from, std::size_t n) {
    open_ = true;
    const std::size_t before = held_.size();
    hold(held_, from, n);
    const std::size_t taken = held_.size() - before;
    length_ += static_cast<std::int64_t>(n);
    last_ = from[n - 1];
    if (length_ <= static_cast<std::int64_t>(diag_hold)) return;
    if (!judging_) {
        judge_->reset();
        judge_->feed(reinterpret_cast<const std::uint8_t*>(held_.data()), held_.size());
        judging_ = true;
    }
    judge_->feed(from + taken, n - taken);
}

// The line under way has ended: judged, and reported when bad.
void diag_sifter::finish_open() {
    const auto* held = reinterpret_cast<const std::uint8_t*>(held_.data());
    const bool bad = judging_ ? judge_->bad() : judge(held, held_.size(), texts_in(held, held_.size(), {true, false}));
    if (bad) report(length_, last_);
    open_ = false;
    judging_ = false;
    length_ = 0;
    held_.clear();
}

void diag_sifter::feed(const std::uint8_t* d, std::size_t n) {
    if (n == 0) return;
    counted_ = 0;
    // Whether d[0] begins a line; a text found at the start of a line that
    // began in an earlier piece holds a line end, so it is never found.
    const line_starts starts{!open_, true};
    std::size_t p = 0;  // the bytes before p belong to lines already judged
    if (open_) {
        const std::size_t le = static_cast<std::size_t>(str_find<str_lineends>(d, d + n) - d);
        if (le == n) {
            carry(d, n);
            count_to(d, n);
            return;
        }
        carry(d, le + 1);
        finish_open();
        p = le + 1;
    }
    // The stops from p on, a batch at a time; after each line that holds
    // one, its end.
    constexpr std::size_t batch = 64;
    std::size_t at[batch];
    bool in_line = false;     // a stop of the line under way has been found
    std::uint16_t marks = 0;  // the texts its stops show
    std::size_t ls = p;       // where it begins, once marks is not 0
    for (std::size_t from = p; from < n;) {
        const std::size_t got = str_findall<str_diagstops>(d + from, d + n, at, batch, in_line);
        for (std::size_t k = 0; k < got; ++k) {
            const std::size_t h = from + at[k];
            if (d[h] != '\n' && d[h] != high_end) {
                in_line = true;
                const std::uint16_t f = texts_at(d, h, n, starts);
                // The line's start is needed only when it is to be judged.
                if (f != 0 && marks == 0) ls = after_last_end(d, p, h);
                marks = static_cast<std::uint16_t>(marks | f);
                continue;
            }
            // Most lines with a text hold an accepted one: their verdict
            // needs no more than the marks.
            if (marks != 0 && ((marks & t_escape) != 0 || verdict({marks, marks, false, false})) &&
                judge(d + ls, h + 1 - ls, marks)) {
                count_to(d, ls);
                held_.clear();
                hold(held_, d + ls, h + 1 - ls);
                report(static_cast<std::int64_t>(h + 1 - ls), d[h]);
                held_.clear();
            }
            in_line = false;
            marks = 0;
            p = h + 1;
        }
        if (got < batch) break;
        from += at[batch - 1] + 1;
    }
    // The last line may go on in the next piece; the texts of one that holds
    // a stop are found again when it ends.
    const std::size_t start = marks != 0 ? ls : after_last_end(d, p, n);
    if (start < n) carry(d + start, n - start);
    count_to(d, n);
}

void diag_sifter::end() {
    if (open_) finish_open();
}

std::int16_t diag_isbad(const char* line) {
    diag_judge judge(diag_accept);
    judge.feed(reinterpret_cast<const std::uint8_t*>(line), std::strlen(line));
    return judge.bad() ? 1 : 0;
}

void diag_fail(const char* message) {
    if (front_batch) {
        front_report(front_kind::error, 0, message);
        jmp_abort();
    }
    vid_putline(message);
    vid_puts("  File: ");
    vid_putline(diag_file.c_str());
    key_wait();
    jmp_abort();
}

const char diag_banner[] = "DIAGSIFT 1.01 - Scan compiler output for errors";

const char* const diag_usagetext[diag_usagelines] = {
    "",
    "Usage: DIAGSIFT <file>",
    "",
    "Checks each line in <file> for text indicating a fatal",
    "compiler error or an unacceptable warning.",
};

namespace {
const char* const option_lines[] = {
    "  --accept TEXT        a warning line that holds TEXT is acceptable (repeatable)",
    "  --batch              no banner, no key wait, reports as FILE:LINE: error: ...",
    "  --gnu                judge a Linux build's log: only the forms of gcc, clang,",
    "                       the linkers, make and Ninja (\"Error\" is a plain word)",
    "  -                    as <file>: read the log from standard input",
};
}  // namespace
const std::span<const char* const> diag_optiontext = option_lines;

void diag_usage() {
    for (const char* line : diag_usagetext) vid_putline(line);
    jmp_abort();
}

namespace {

bool diag_take(void*, const front_opt& o, const char* value) {
    const std::string_view name = o.name;
    if (name == "batch") {
        front_batch = true;
        return true;
    }
    if (name == "gnu") {
        diag_gnu = true;
        return true;
    }
    // An empty text would accept every warning: most likely an empty
    // variable in a script, so it is refused.
    if (*value == '\0') return false;
    diag_accept.emplace_back(value);
    return true;
}

// Feeds the log on standard input to the sifter, up to a Ctrl-Z as a file's
// stream hands it over; false when a read fails.
bool sift_stdin(diag_sifter& sift) {
    constexpr std::uint8_t ctrl_z = 26;
    std::vector<std::uint8_t> block(iol_blocksize);
    for (;;) {
        const long n = plat_read(0, block.data(), block.size());
        if (n < 0) return false;
        if (n == 0) return true;
        const auto got = static_cast<std::size_t>(n);
        const void* z = std::memchr(block.data(), ctrl_z, got);
        const std::size_t k = z == nullptr ? got : static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - block.data());
        sift.feed(block.data(), k);
        if (z != nullptr) return true;
    }
}

// Feeds the log in the named file to the sifter; a file that cannot be
// opened or read ends the run.
void sift_file(diag_sifter& sift, const char* name) {
    // The upper-cased name finds the file as typed first, then a file of any
    // case in its directory.
    plat_given_add(name);
    iol_file in;
    iol_clear(&in);
    if (iol_openr(&in, diag_file.c_str()) <= 0) {
        if (front_batch) {
            const std::string reason = std::string("? Error opening file: ") + plat_errtext();
            diag_fail(reason.c_str());
        }
        diag_fail("? Error opening file");
    }

    // The stream hands over what it holds, up to a Ctrl-Z; the sifter
    // finds the lines in it.
    for (;;) {
        const std::uint8_t* data = nullptr;
        const std::int32_t n = iol_getblock(&in, &data);
        if (n == 0) break;
        if (n < 0) {
            iol_close(&in);
            diag_fail("? Error reading file");
        }
        sift.feed(data, static_cast<std::size_t>(n));
    }
    iol_close(&in);
}

}  // namespace

int diag_main(int argc, char** argv) {
    jmp_init(win_start);
    front_batch = false;
    diag_gnu = false;
    diag_accept.clear();
    static constexpr front_opt opts[] = {{"batch"}, {"accept", 0, true}, {"gnu"}};
    const front_optresult options = front_options(argc, argv, opts, diag_take, nullptr);
    if (!front_batch) front_banner(diag_banner);
    diag_count = 0;
    if (options.first < 0) front_optfail(options);
    const std::vector<char*> args = front_positional(argc, argv, options.first);
    if (args.size() != 3) diag_usage();

    front_setname(args[1]);
    diag_file = args[1];
    str_upr(diag_file.data());

    // "-" is standard input; the log goes to the sifter as it comes.
    diag_sifter sift(diag_show, front_batch);
    if (std::string_view(args[1]) == "-") {
        if (!sift_stdin(sift)) diag_fail("? Error reading file");
    } else {
        sift_file(sift, args[1]);
    }
    sift.end();

    if (diag_count > 0) diag_fail("? Error(s)/unacceptable warning(s) encountered");
    jmp_term();
    return 0;
}
