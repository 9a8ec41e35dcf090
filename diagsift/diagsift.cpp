// diagsift: decides whether a compiler run had problems, by plain substring
// tests on each line of its captured messages. All offending lines are
// listed before the verdict, so the operator sees every one of them.
#include "diagsift.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plat.h"
#include "runtime.h"
#include "win.h"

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
static_assert([] {
    for (const diag_rule& r : rules)
        if (r.text.size() < 4 || r.text.size() > proto_text.size()) return false;
    return true;
}(), "the word-wise comparison needs texts of four bytes or more, and the overlap "
     "between pieces texts no longer than the prototype warning's");

// A text that goes on past the end of a piece starts in the piece's last
// overlap bytes (the longest text less one).
constexpr std::size_t overlap = proto_text.size() - 1;

// Eight or four bytes as the test sees them, each NUL made a blank (the
// blank the screen shows for it, where a C text would end early): the
// bit trick marks exactly the zero bytes (with bit 7) and moves each mark to
// bit 5, which makes 0x00 into 0x20 and leaves every other byte alone.
template <class W>
W seen_bytes(const std::uint8_t* p) {
    W x;
    std::memcpy(&x, p, sizeof x);
    constexpr W low7 = static_cast<W>(~W{0} / 0xFF * 0x7F);
    return x | static_cast<W>(~(((x & low7) + low7) | x | low7) >> 2);
}
template <class W>
W text_word(std::string_view text, std::size_t at) {
    W w;
    std::memcpy(&w, text.data() + at, sizeof w);
    return w;
}

// Whether the text stands at p (avail bytes from there on), a word at a
// time; the last word overlaps the one before it. Every text is 4 bytes
// long or more.
bool same_at(const std::uint8_t* p, std::size_t avail, std::string_view text) {
    const std::size_t len = text.size();
    if (avail < len) return false;
    if (len < 8) {
        return seen_bytes<std::uint32_t>(p) == text_word<std::uint32_t>(text, 0) &&
               seen_bytes<std::uint32_t>(p + len - 4) == text_word<std::uint32_t>(text, len - 4);
    }
    for (std::size_t k = 0; k + 8 < len; k += 8)
        if (seen_bytes<std::uint64_t>(p + k) != text_word<std::uint64_t>(text, k)) return false;
    return seen_bytes<std::uint64_t>(p + len - 8) == text_word<std::uint64_t>(text, len - 8);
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

// The places where "Er", "Fa" or "Wa" starts or a byte 138 (a line end)
// stands: the hits. A search hands back the first stretch at or after the
// place it starts from that holds one, with a bit for each hit in it. The
// search runs over every byte of the log, so it goes as wide as the machine
// allows: 64 bytes a step with the 256-bit vector instructions when the
// processor has them, 32 with the 128-bit ones that every x86-64 has, else a
// byte at a time.
constexpr std::uint8_t high_end = 138;

struct hit_block {
    std::size_t base;     // the stretch's first byte; n when no hit is left
    std::size_t width;    // the bytes it covers
    std::uint64_t bits;   // bit k: a hit at base + k
};

hit_block hits_bytes(const std::uint8_t* d, std::size_t i, std::size_t n) {
    for (; i < n; ++i) {
        const std::uint8_t b = d[i];
        if (b == high_end) return {i, 1, 1};
        if (i + 1 == n) break;
        const std::uint8_t c = d[i + 1];
        if ((b == 'E' && c == 'r') || ((b == 'F' || b == 'W') && c == 'a')) return {i, 1, 1};
    }
    return {n, 0, 0};
}

#if defined(__SSE2__)
hit_block hits_sse2(const std::uint8_t* d, std::size_t i, std::size_t n) {
    const __m128i cap_e = _mm_set1_epi8('E'), cap_f = _mm_set1_epi8('F'), cap_w = _mm_set1_epi8('W');
    const __m128i low_r = _mm_set1_epi8('r'), low_a = _mm_set1_epi8('a');
    const __m128i high = _mm_set1_epi8(static_cast<char>(high_end));
    const auto hits = [&](const std::uint8_t* q) {
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
        const __m128i er = _mm_and_si128(_mm_cmpeq_epi8(v0, cap_e), _mm_cmpeq_epi8(v1, low_r));
        const __m128i fw = _mm_and_si128(_mm_or_si128(_mm_cmpeq_epi8(v0, cap_f), _mm_cmpeq_epi8(v0, cap_w)),
                                         _mm_cmpeq_epi8(v1, low_a));
        return _mm_or_si128(_mm_or_si128(er, fw), _mm_cmpeq_epi8(v0, high));
    };
    for (; i + 33 <= n; i += 32) {
        const __m128i m0 = hits(d + i), m1 = hits(d + i + 16);
        if (_mm_movemask_epi8(_mm_or_si128(m0, m1)) != 0) {
            const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(m0)) |
                              (static_cast<std::uint32_t>(_mm_movemask_epi8(m1)) << 16);
            return {i, 32, bits};
        }
    }
    return hits_bytes(d, i, n);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// A byte set in the result for each hit among the 32 bytes at q.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i hits_of32(const std::uint8_t* q) {
    const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    const __m256i er = _mm256_and_si256(_mm256_cmpeq_epi8(v0, _mm256_set1_epi8('E')),
                                        _mm256_cmpeq_epi8(v1, _mm256_set1_epi8('r')));
    const __m256i fw = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v0, _mm256_set1_epi8('F')),
                                                        _mm256_cmpeq_epi8(v0, _mm256_set1_epi8('W'))),
                                        _mm256_cmpeq_epi8(v1, _mm256_set1_epi8('a')));
    const __m256i high = _mm256_cmpeq_epi8(v0, _mm256_set1_epi8(static_cast<char>(high_end)));
    return _mm256_or_si256(_mm256_or_si256(er, fw), high);
}

[[gnu::target("avx2")]] hit_block hits_avx2(const std::uint8_t* d, std::size_t i, std::size_t n) {
    for (; i + 65 <= n; i += 64) {
        const __m256i m0 = hits_of32(d + i), m1 = hits_of32(d + i + 32);
        const __m256i any = _mm256_or_si256(m0, m1);
        if (!_mm256_testz_si256(any, any)) {
            const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(m0));
            const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(m1));
            return {i, 64, low | (static_cast<std::uint64_t>(high) << 32)};
        }
    }
    return hits_sse2(d, i, n);
}
#endif

using hit_search = hit_block (*)(const std::uint8_t*, std::size_t, std::size_t);

// The search of the given width, or null when this build or processor has
// none.
hit_search search_of_width(int width) {
    switch (width) {
    case 1: return hits_bytes;
#if defined(__SSE2__)
    case 32: return hits_sse2;
#endif
#if defined(__x86_64__) && defined(__GNUC__)
    case 64:
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") ? hits_avx2 : nullptr;
#endif
    default: return nullptr;
    }
}

int widest_width() {
    for (const int width : {64, 32})
        if (search_of_width(width) != nullptr) return width;
    return 1;
}

int search_width = widest_width();
hit_search search_hits = search_of_width(search_width);

// The hits of one piece in order: a stretch found by the search is used up
// bit by bit before the search goes on after it.
class hit_cursor {
public:
    hit_cursor(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}

    // The first hit at or after from, or n.
    std::size_t next(std::size_t from) {
        if (from >= block_.base && from - block_.base < block_.width) {
            const std::uint64_t rest = block_.bits & (~std::uint64_t{0} << (from - block_.base));
            if (rest != 0) return block_.base + static_cast<std::size_t>(std::countr_zero(rest));
            from = block_.base + block_.width;
        }
        if (from >= n_) return n_;
        block_ = search_hits(d_, from, n_);
        return block_.bits != 0 ? block_.base + static_cast<std::size_t>(std::countr_zero(block_.bits)) : n_;
    }

private:
    const std::uint8_t* d_;
    std::size_t n_;
    hit_block block_{0, 0, 0};
};

std::size_t index_of(const void* hit, const std::uint8_t* base) {
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(hit) - base);
}

// Whether the prototype warning's text is among the n bytes at p: tried
// at each 'C' (lines are short, and hold few).
bool holds_proto(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const void* hit = std::memchr(p + i, proto_text[0], n - i);
        if (hit == nullptr) return false;
        i = index_of(hit, p);
        if (same_at(p + i, n - i, proto_text)) return true;
    }
    return false;
}

// The LF line ends of one piece. A byte 138 ends a line too; the search for
// text starts stops at each one, so between the places it stops at there is
// none, and the sifter ends a line at one where it meets it.
class line_ends {
public:
    line_ends(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}

    // The index of the first LF at or after from, or n.
    std::size_t next(std::size_t from) const {
        if (from >= n_) return n_;
        const void* lf = std::memchr(d_ + from, '\n', n_ - from);
        return lf == nullptr ? n_ : index_of(lf, d_);
    }

    // The index after the last LF in [from, to), or from when none. Texts
    // mostly stand at or near the start of their line, so the bytes just
    // before to are looked at one by one first.
    std::size_t after_last(std::size_t from, std::size_t to) const {
        const std::size_t near = to - std::min<std::size_t>(to - from, 32);
        std::size_t k = to;
        while (k > near && d_[k - 1] != '\n') --k;
        if (k > near || k == from) return k;
        const void* lf = memrchr(d_ + from, '\n', near - from);
        return lf == nullptr ? from : index_of(lf, d_) + 1;
    }

private:
    const std::uint8_t* d_;
    std::size_t n_;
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

// Appends from's n bytes to to as far as it holds less than diag_hold, NUL
// bytes as blanks.
void hold(std::string& to, const std::uint8_t* from, std::size_t n) {
    const std::size_t k = std::min(n, diag_hold - to.size());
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

int diag_search_width() { return search_width; }

bool diag_set_search_width(int width) {
    const hit_search search = search_of_width(width);
    if (search == nullptr) return false;
    search_width = width;
    search_hits = search;
    return true;
}

void diag_sifter::start_line() {
    open_ = false;
    flags_ = 0;
    length_ = 0;
    held_.clear();
    tail_.clear();
}

// Texts that begin in the kept tail of the line and end in the new piece,
// whose n bytes are at head. No text holds a line end, so none found here
// reaches past the line's end in the piece.
void diag_sifter::test_join(const std::uint8_t* head, std::size_t n) {
    if (tail_.empty() || n == 0) return;
    std::uint8_t joined[2 * overlap];
    const std::size_t t = tail_.size();
    const std::size_t h = std::min(n, overlap);
    std::memcpy(joined, tail_.data(), t);
    std::memcpy(joined + t, head, h);
    for (std::size_t i = 0; i < t; ++i)
        for (const diag_rule& r : rules)
            if (i + r.text.size() > t && same_at(joined + i, t + h - i, r.text)) flags_ |= r.flag;
}

// The n bytes at from (n > 0) are the current line's last ones in this
// piece; the line goes on in the next.
void diag_sifter::carry(const std::uint8_t* from, std::size_t n) {
    open_ = true;
    length_ += static_cast<std::int64_t>(n);
    if (holds_proto(from, n)) flags_ |= has_proto;
    hold(held_, from, n);
    const std::size_t keep = std::min(n, overlap);
    tail_.append(reinterpret_cast<const char*>(from + n - keep), keep);
    if (tail_.size() > overlap) tail_.erase(0, tail_.size() - overlap);
}

// The n bytes at from end the current line (n may be 0 at the end of the
// input, and then the line came from earlier pieces, so its tail holds its
// last byte); it is judged and, when bad, reported.
void diag_sifter::finish(const std::uint8_t* from, std::size_t n) {
    if (needs_proto(flags_) && holds_proto(from, n)) flags_ |= has_proto;
    if (verdict(flags_) != 0) {
        hold(held_, from, n);
        const auto last = n > 0 ? from[n - 1] : static_cast<std::uint8_t>(tail_.back());
        report_(context_, held_, length_ + static_cast<std::int64_t>(n), last);
    }
    start_line();
}

void diag_sifter::feed(const std::uint8_t* d, std::size_t n) {
    if (n == 0) return;
    line_ends ends(d, n);
    hit_cursor hits(d, n);
    std::size_t cand = hits.next(0);
    std::size_t ls = 0;  // the current line's first byte in this piece
    std::size_t le = 0;  // the index of its line end (LF or byte 138), or n when it goes on
    bool in_line = open_;
    if (open_) {
        test_join(d, n);
        le = ends.next(0);
    }
    std::size_t p = 0;  // the bytes before p belong to lines already judged
    for (;;) {
        if (in_line) {
            for (; cand < le; cand = hits.next(cand + 1)) {
                if (d[cand] == high_end) {
                    le = cand;  // the line ends before its LF
                    break;
                }
                flags_ |= texts_at(d + cand, n - cand);
            }
            if (le == n) {
                carry(d + ls, n - ls);
                return;
            }
            finish(d + ls, le + 1 - ls);
            p = le + 1;
            in_line = false;
        }
        // A byte 138 between the lines that are judged only ends a line.
        while (cand < n && d[cand] == high_end) {
            p = cand + 1;
            cand = hits.next(p);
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
    jmp_init(win_start);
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
