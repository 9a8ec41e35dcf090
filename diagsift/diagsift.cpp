// diagsift: decides whether a compiler run had problems, by plain substring
// tests on each line of its captured messages. All offending lines are
// listed before the verdict, so the operator sees every one of them.
#include "diagsift.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plat.h"
#include "runtime.h"

std::string diag_file;
std::int16_t diag_count = 0;

namespace {

// What the line test looks for; each text sets its flag in a line.
enum : std::uint8_t {
    has_error = 1,
    has_errnone = 2,
    has_fatal = 4,
    has_warning = 8,
    has_proto = 16,
    has_tlink = 32,
    has_warnnone = 64,
};

constexpr std::string_view error_text = "Error";
constexpr std::string_view errnone_text = "Error messages:    None";
constexpr std::string_view fatal_text = "Fatal";
constexpr std::string_view warning_text = "Warning";
constexpr std::string_view proto_text = "Call to function with no prototype";
constexpr std::string_view tlink_text = "Warning: use /e with TLINK";
constexpr std::string_view warnnone_text = "Warning messages:  None";

struct diag_rule {
    std::string_view text;
    std::uint8_t flag;
};
constexpr diag_rule rules[] = {
    {error_text, has_error},     {errnone_text, has_errnone}, {fatal_text, has_fatal},
    {warning_text, has_warning}, {proto_text, has_proto},     {tlink_text, has_tlink},
    {warnnone_text, has_warnnone},
};

// A text that goes on past the end of a piece starts in the piece's last
// overlap bytes (the longest text less one).
constexpr std::size_t overlap = proto_text.size() - 1;

// The byte as the test sees it: a NUL, which would end a C text early,
// stands as the blank the screen shows for it.
constexpr std::uint8_t seen(std::uint8_t b) { return b == 0 ? ' ' : b; }

bool same_at(const std::uint8_t* p, std::size_t avail, std::string_view text) {
    if (avail < text.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (seen(p[k]) != static_cast<std::uint8_t>(text[k])) return false;
    return true;
}

// The verdict on a line from the texts it holds: "Error" unless it is the
// error summary, then "Fatal", then "Warning" unless one of the accepted
// warnings.
std::int16_t verdict(std::uint8_t flags) {
    if (flags & has_error) return (flags & has_errnone) ? 0 : 1;
    if (flags & has_fatal) return 1;
    if (flags & has_warning) return (flags & (has_proto | has_tlink | has_warnnone)) ? 0 : 1;
    return 0;
}

// Whether the verdict still hangs on the prototype warning's text, which is
// looked for only then.
bool needs_proto(std::uint8_t flags) {
    return (flags & (has_error | has_fatal | has_warning | has_proto | has_tlink | has_warnnone)) ==
           has_warning;
}

// The texts that start at p (avail bytes from there on), found from the
// "Er", "Fa" and "Wa" that every text but the prototype warning starts with.
std::uint8_t texts_at(const std::uint8_t* p, std::size_t avail) {
    std::uint8_t f = 0;
    switch (p[0]) {
    case 'E':
        if (same_at(p, avail, error_text)) f |= has_error;
        if (same_at(p, avail, errnone_text)) f |= has_errnone;
        break;
    case 'F':
        if (same_at(p, avail, fatal_text)) f |= has_fatal;
        break;
    case 'W':
        if (same_at(p, avail, warning_text)) f |= has_warning;
        if (same_at(p, avail, tlink_text)) f |= has_tlink;
        if (same_at(p, avail, warnnone_text)) f |= has_warnnone;
        break;
    default:
        break;
    }
    return f;
}

// The first place at or after from where "Er", "Fa" or "Wa" starts, or n;
// thirty-two bytes a step where the machine has the vector instructions.
std::size_t next_candidate(const std::uint8_t* d, std::size_t from, std::size_t n) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cap_e = _mm_set1_epi8('E'), cap_f = _mm_set1_epi8('F'), cap_w = _mm_set1_epi8('W');
    const __m128i low_r = _mm_set1_epi8('r'), low_a = _mm_set1_epi8('a');
    const auto pairs = [&](const std::uint8_t* q) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
        const __m128i er = _mm_and_si128(_mm_cmpeq_epi8(v0, cap_e), _mm_cmpeq_epi8(v1, low_r));
        const __m128i fw = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v0, cap_f), _mm_cmpeq_epi8(v0, cap_w)),
                                         _mm_cmpeq_epi8(v1, low_a));
        return _mm_or_si128(er, fw);
    };
    for (; i + 33 <= n; i += 32) {
        const __m128i m0 = pairs(d + i), m1 = pairs(d + i + 16);
        if (_mm_movemask_epi8(_mm_or_si128(m0, m1)) != 0) {
            const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(m0)) |
                              (static_cast<std::uint32_t>(_mm_movemask_epi8(m1)) << 16);
            return i + static_cast<std::size_t>(std::countr_zero(bits));
        }
    }
#endif
    for (; i + 1 < n; ++i) {
        const std::uint8_t b = d[i], c = d[i + 1];
        if ((b == 'E' && c == 'r') || ((b == 'F' || b == 'W') && c == 'a')) return i;
    }
    return n;
}

std::size_t index_of(const void* hit, const std::uint8_t* base) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
}

// Whether the prototype warning's text is among the n bytes at p.
bool holds_proto(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const void* hit = memmem(p + i, n - i, "Call", 4);
        if (hit == nullptr) return false;
        i = index_of(hit, p);
        if (same_at(p + i, n - i, proto_text)) return true;
    }
    return false;
}

// The line ends of one piece: LF found as it is asked for, byte 138 (rare)
// through the next one found ahead.
class line_ends {
public:
    line_ends(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}

    // The index of the first line end at or after from, or n.
    std::size_t next(std::size_t from) {
        if (from >= n_) return n_;
        const void* lf = std::memchr(d_ + from, '\n', n_ - from);
        return std::min(lf == nullptr ? n_ : index_of(lf, d_), high_from(from));
    }

    // The index after the last line end in [from, to), or from when none.
    std::size_t after_last(std::size_t from, std::size_t to) {
        std::size_t start = from;
        if (to > from) {
            const void* lf = memrchr(d_ + from, '\n', to - from);
            if (lf != nullptr) start = index_of(lf, d_) + 1;
        }
        for (std::size_t h = high_from(start); h < to; h = high_from(h + 1)) start = h + 1;
        return start;
    }

private:
    // The first byte 138 at or after from, or n.
    std::size_t high_from(std::size_t from) {
        if (from >= n_) return n_;
        if (!high_known_ || high_ < from) {
            const void* h = std::memchr(d_ + from, 138, n_ - from);
            high_ = h == nullptr ? n_ : index_of(h, d_);
            high_known_ = true;
        }
        return high_;
    }

    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t high_ = 0;
    bool high_known_ = false;
};

// Lists one offending line. A line end, CR LF or the bare LF of a log
// captured on this system, becomes the console's own line end, so that every
// listed line starts in the first column. A last line without an end is
// shown without a break. Of a line longer than what is held, its first
// 64 KiB are shown.
void diag_show(void*, std::string& text, std::int64_t length, std::uint8_t last) {
    if (diag_count == 0) vid_nl();
    if (diag_count < std::numeric_limits<std::int16_t>::max()) ++diag_count;
    if (length > static_cast<std::int64_t>(diag_hold)) {
        text.resize(diag_hold - 2);
        if (last == '\n') vid_putline(text.c_str());
        else vid_puts(text.c_str());
        return;
    }
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        vid_putline(text.c_str());
    } else {
        vid_puts(text.c_str());
    }
}

// Appends up to room bytes from from to to, NUL bytes as blanks.
void hold(std::string& to, const std::uint8_t* from, std::size_t n, std::size_t room) {
    const std::size_t k = std::min(n, room);
    const std::size_t at = to.size();
    to.append(reinterpret_cast<const char*>(from), k);
    for (std::size_t i = at; i < to.size(); ++i)
        if (to[i] == '\0') to[i] = ' ';
}

}  // namespace

// ---- the sifter ---------------------------------------------------------
//
// A piece is searched once for the places where a text can start. The lines
// between two such places are passed over without being looked at; only a
// line that holds one is found (its start and its end) and judged. A line
// that goes on into the next piece keeps its flags, its first diag_hold
// bytes and its last bytes, so that a text cut by the end of a piece is
// still found.

void diag_sifter::start_line() {
    open_ = false;
    flags_ = 0;
    length_ = 0;
    held_.clear();
    tail_.clear();
    last_ = 0;
}

// Texts that begin in the kept tail of the line and end in the n bytes at
// head, the line's first bytes in the new piece.
void diag_sifter::test_join(const std::uint8_t* head, std::size_t n) {
    if (tail_.empty() || n == 0) return;
    std::uint8_t joined[2 * overlap];
    const std::size_t t = tail_.size();
    const std::size_t h = std::min(n, overlap);
    std::memcpy(joined, tail_.data(), t);
    for (std::size_t k = 0; k < h; ++k) joined[t + k] = seen(head[k]);
    for (std::size_t i = 0; i < t; ++i)
        for (const diag_rule& r : rules)
            if (i + r.text.size() > t && same_at(joined + i, t + h - i, r.text)) flags_ |= r.flag;
}

// The n bytes at from are the current line's last ones in this piece; the
// line goes on in the next.
void diag_sifter::carry(const std::uint8_t* from, std::size_t n) {
    open_ = true;
    length_ += static_cast<std::int64_t>(n);
    if (n > 0) last_ = from[n - 1];
    if (holds_proto(from, n)) flags_ |= has_proto;
    hold(held_, from, n, diag_hold - held_.size());
    for (std::size_t k = n > overlap ? n - overlap : 0; k < n; ++k) tail_ += static_cast<char>(seen(from[k]));
    if (tail_.size() > overlap) tail_.erase(0, tail_.size() - overlap);
}

// The n bytes at from end the current line (n may be 0 at the end of the
// input); it is judged and, when bad, reported.
void diag_sifter::finish(const std::uint8_t* from, std::size_t n) {
    if (needs_proto(flags_) && holds_proto(from, n)) flags_ |= has_proto;
    if (verdict(flags_) != 0) {
        hold(held_, from, n, diag_hold - held_.size());
        report_(context_, held_, length_ + static_cast<std::int64_t>(n), n > 0 ? from[n - 1] : last_);
    }
    start_line();
}

void diag_sifter::feed(const std::uint8_t* d, std::size_t n) {
    if (n == 0) return;
    line_ends ends(d, n);
    std::size_t cand = next_candidate(d, 0, n);
    std::size_t ls = 0;  // the current line's first byte in this piece
    std::size_t le = 0;  // the index of its end, or n when it goes on
    bool in_line = open_;
    if (open_) {
        le = ends.next(0);
        test_join(d, le);
    }
    std::size_t p = 0;  // the bytes before p belong to lines already judged
    for (;;) {
        if (in_line) {
            for (; cand < le; cand = next_candidate(d, cand + 1, n)) flags_ |= texts_at(d + cand, n - cand);
            if (le == n) {
                carry(d + ls, n - ls);
                return;
            }
            finish(d + ls, le + 1 - ls);
            p = le + 1;
            in_line = false;
        }
        if (cand >= n) {
            // Nothing from p on can make a line bad; only the last line,
            // which may go on in the next piece, is kept.
            const std::size_t start = ends.after_last(p, n);
            if (start < n) carry(d + start, n - start);
            return;
        }
        ls = ends.after_last(p, cand);
        le = ends.next(cand);
        in_line = true;
    }
}

void diag_sifter::end() {
    if (open_) finish(nullptr, 0);
}

std::int16_t diag_isbad(const char* line) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(line);
    const std::size_t n = std::strlen(line);
    std::uint8_t flags = 0;
    for (std::size_t i = 0; i < n; ++i)
        for (const diag_rule& r : rules)
            if (same_at(p + i, n - i, r.text)) flags |= r.flag;
    return verdict(flags);
}

void diag_fail(const char* message) {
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

void diag_usage() {
    for (const char* line : diag_usagetext) vid_putline(line);
    jmp_abort();
}

int diag_main(int argc, char** argv) {
    jmp_init();
    vid_putline(diag_banner);
    vid_putline("Provided as is, without warranty of any kind.");
    diag_count = 0;
    if (argc != 2) diag_usage();

    diag_file = argv[1];
    str_upr(diag_file.data());

    // The upper-cased name finds the file as typed first, then a file of any
    // case in its directory.
    plat_given_add(argv[1]);
    iol_file in;
    iol_clear(&in);
    if (iol_openr(&in, diag_file.c_str()) <= 0) diag_fail("? Error opening file");

    // The stream hands over what it holds, up to a Ctrl-Z; the sifter
    // finds the lines in it.
    diag_sifter sift(diag_show, nullptr);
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
    sift.end();
    iol_close(&in);

    if (diag_count > 0) diag_fail("? Error(s)/unacceptable warning(s) encountered");
    jmp_term();
    return 0;
}
