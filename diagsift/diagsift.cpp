// diagsift: decides whether a compiler run had problems, by plain substring
// tests on each line of its captured messages. All offending lines are
// listed before the verdict, so the operator sees every one of them.
//
// The line test. The old compilers' rules come first: a line with "Error" is
// unacceptable unless it is the clean error summary; otherwise one with
// "Fatal" is; otherwise one with "Warning" is, unless it holds an accepted
// warning text. A line those rules leave acceptable is then tested, with
// ANSI escape sequences (ESC [, parameter bytes, a final byte) left out, for
// what gcc, clang and the linkers write: ": error:", ": fatal error:",
// "undefined reference to" and "multiple definition of" make it
// unacceptable, and so does ": warning:" without an accepted text. The
// accepted texts are the old compilers' three and those of --accept. Every
// test is a case-sensitive substring search; a NUL byte counts as the blank
// the screen shows for it.
#include "diagsift.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>

#include "plat.h"
#include "runtime.h"
#include "win.h"

std::string diag_file;
std::int16_t diag_count = 0;
std::vector<std::string> diag_accept;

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
    t_escape = 2048,      // not a text: the line holds an ESC
};
// The marks that the old compilers' rules read from the line as it is, and
// those that the newer forms read from it without its escape sequences.
constexpr std::uint16_t old_marks = t_error | t_errnone | t_fatal | t_warning | t_tlink | t_warnnone;
constexpr std::uint16_t new_marks = t_cerror | t_cfatal | t_undefined | t_multiple | t_cwarning | t_tlink | t_warnnone;

// Known when compiling, so that the search for it in a line is unrolled.
constexpr char proto_text[] = "Call to function with no prototype";

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t high_end = 138;  // LF with bit 7 set: a line end too

// A byte as the test sees it: a NUL is the blank the screen shows for it.
inline std::uint8_t seen(std::uint8_t b) { return b == 0 ? ' ' : b; }

// Whether text stands at d[at...] inside the n bytes at d.
bool same_at(const std::uint8_t* d, std::size_t at, std::size_t n, std::string_view text) {
    if (at > n || n - at < text.size()) return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (seen(d[at + k]) != static_cast<std::uint8_t>(text[k])) return false;
    return true;
}
// The same for a text known when compiling, which the compiler unrolls.
template <std::size_t N>
bool same_at(const std::uint8_t* d, std::size_t at, std::size_t n, const char (&text)[N]) {
    constexpr std::size_t len = N - 1;
    if (at > n || n - at < len) return false;
    for (std::size_t k = 0; k < len; ++k)
        if (seen(d[at + k]) != static_cast<std::uint8_t>(text[k])) return false;
    return true;
}

// The places a search stops at: where every text but the accepted ones can
// be found from. "Er", 'F' and 'W' start the old compilers' texts (the two
// capitals are rare enough alone, "-Wall" and the like aside), ':' the new
// ": ... :" forms, "ef" stands in both "undefined reference to" and
// "multiple definition of" (3 and 10 bytes into them); an ESC may hide a
// text behind an escape sequence, and byte 138 ends a line.
constexpr str_stops hit_stops = {{':', 'F', 'W', esc, high_end}, 5, {{'E', 'r'}, {'e', 'f'}}, 2};
constexpr str_stops end_stops = {{'\n', high_end}, 2};

// The texts that a stop at d[i] shows (of the n bytes at d); 0 for none.
std::uint16_t texts_at(const std::uint8_t* d, std::size_t i, std::size_t n) {
    std::uint16_t f = 0;
    switch (d[i]) {
    // The longer texts begin with the shorter ones: only what follows is
    // compared again.
    case 'E':
        if (!same_at(d, i, n, "Error")) break;
        f |= t_error;
        if (same_at(d, i + 5, n, " messages:    None")) f |= t_errnone;
        break;
    case 'F':
        if (same_at(d, i, n, "Fatal")) f |= t_fatal;
        break;
    case 'W':
        if (!same_at(d, i, n, "Warning")) break;
        f |= t_warning;
        if (same_at(d, i + 7, n, ": use /e with TLINK")) f |= t_tlink;
        else if (same_at(d, i + 7, n, " messages:  None")) f |= t_warnnone;
        break;
    case ':':
        // Most colons are followed by no blank, or by a word that is none
        // of the three.
        if (i + 2 >= n || seen(d[i + 1]) != ' ' || (d[i + 2] != 'e' && d[i + 2] != 'f' && d[i + 2] != 'w')) break;
        if (same_at(d, i, n, ": error:")) f |= t_cerror;
        if (same_at(d, i, n, ": fatal error:")) f |= t_cfatal;
        if (same_at(d, i, n, ": warning:")) f |= t_cwarning;
        break;
    case 'e':
        if (i >= 3 && same_at(d, i - 3, n, "undefined reference to")) f |= t_undefined;
        if (i >= 10 && same_at(d, i - 10, n, "multiple definition of")) f |= t_multiple;
        break;
    case esc:
        f |= t_escape;
        break;
    default:
        break;
    }
    return f;
}

// The first stop at or after from of the n bytes at d, or n.
std::size_t next_stop(const std::uint8_t* d, std::size_t from, std::size_t n, const str_stops& stops) {
    if (from >= n) return n;
    return static_cast<std::size_t>(str_find(d + from, d + n, stops) - d);
}

// The stops of hit_stops among the n bytes at d from a place on, in order,
// found a batch at a time.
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
        got_ = from_ < n_ ? str_findall(d_ + from_, d_ + n_, hit_stops, at_, batch) : 0;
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
std::uint16_t texts_in(const std::uint8_t* d, std::size_t n) {
    std::uint16_t f = 0;
    hit_cursor hits(d, n, 0);
    for (std::size_t h = hits.peek(); h < n; h = hits.peek()) {
        hits.take();
        f = static_cast<std::uint16_t>(f | texts_at(d, h, n));
    }
    return f;
}

// Whether text stands anywhere among the n bytes at d.
template <class Text>
bool holds(const std::uint8_t* d, std::size_t n, const Text& text) {
    const std::string_view t = text;
    if (t.empty()) return true;
    if (t.size() > n) return false;
    for (std::size_t i = 0; i + t.size() <= n; ++i) {
        // A blank can stand for a NUL, so only another first byte is sought
        // with memchr.
        if (t[0] != ' ') {
            const void* at = std::memchr(d + i, t[0], n - t.size() + 1 - i);
            if (at == nullptr) return false;
            i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - d);
        }
        if (same_at(d, i, n, text)) return true;
    }
    return false;
}

// What a line holds, as the verdict needs it: the marks of the line as it
// is (old) and of the line without its escape sequences (now), and whether
// each holds an accepted text that is not marked (the prototype warning's,
// or one the user gave).
struct line_marks {
    std::uint16_t old = 0;
    std::uint16_t now = 0;
    bool old_accepted = false;
    bool now_accepted = false;
};

bool verdict(const line_marks& m) {
    bool bad = false;
    if (m.old & t_error) bad = (m.old & t_errnone) == 0;
    else if (m.old & t_fatal) bad = true;
    else if (m.old & t_warning) bad = (m.old & (t_tlink | t_warnnone)) == 0 && !m.old_accepted;
    if (bad) return true;
    if (m.now & (t_cerror | t_cfatal | t_undefined | t_multiple)) return true;
    if (m.now & t_cwarning) return (m.now & (t_tlink | t_warnnone)) == 0 && !m.now_accepted;
    return false;
}

}  // namespace

// ---- the exact test ---------------------------------------------------------
//
// The line test over a line fed in pieces of any size, in fixed memory: each
// piece is turned into the two views the rules read (NUL as a blank; and
// that without escape sequences), and each view, behind the last bytes of
// the one before (so a text cut by a piece's end is found), is searched for
// every text. The sifter uses it for the few lines that need it (a line with
// an ESC, one whose verdict hangs on a text the user accepts, one longer than
// what the sifter holds); diag_isbad is it.
class diag_judge {
public:
    explicit diag_judge(const std::vector<std::string>& accept) {
        std::size_t longest = std::string_view("Warning: use /e with TLINK").size();
        accepted_.push_back(proto_text);
        for (const std::string& a : accept) accepted_.push_back(a);
        for (std::string_view a : accepted_) longest = std::max(longest, a.size());
        keep_ = longest - 1;
        old_.reserve(chunk + keep_ + 1);
        now_.reserve(chunk + keep_ + 1);
    }

    void reset() {
        marks_ = line_marks{};
        old_.clear();
        now_.clear();
        state_ = plain;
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
        if (state_ == after_esc) {
            now_ += static_cast<char>(esc);  // an ESC that began no sequence
            state_ = plain;
            search();
        }
        return verdict(marks_);
    }

private:
    static constexpr std::size_t chunk = 65536;
    enum esc_state { plain, after_esc, in_sequence };

    void take(const std::uint8_t* p, std::size_t n) {
        const std::size_t from = old_.size();
        old_.append(reinterpret_cast<const char*>(p), n);
        for (char* z = old_.data() + from; (z = static_cast<char*>(std::memchr(z, 0, old_.size() -
                                                                               static_cast<std::size_t>(z - old_.data())))) != nullptr;)
            *z = ' ';
        const char* seen_bytes = old_.data() + from;
        if (state_ == plain && std::memchr(seen_bytes, esc, n) == nullptr) {
            now_.append(seen_bytes, n);  // no escape sequence: the same view
        } else {
            for (std::size_t i = 0; i < n; ++i) unescape(static_cast<std::uint8_t>(seen_bytes[i]));
        }
        search();
    }

    // One byte of the line (a NUL already a blank) into the view without
    // escape sequences. A sequence runs from ESC [ over its parameter and
    // intermediate bytes (0x20-0x3F) to its final byte (0x40-0x7E), or up to
    // a byte that cannot belong to it, which is tested.
    void unescape(std::uint8_t b) {
        if (state_ == in_sequence) {
            if (b >= 0x20 && b <= 0x3F) return;
            state_ = plain;
            if (b >= 0x40 && b <= 0x7E) return;
        } else if (state_ == after_esc) {
            state_ = plain;
            if (b == '[') {
                state_ = in_sequence;
                return;
            }
            now_ += static_cast<char>(esc);
        }
        if (b == esc) state_ = after_esc;
        else now_ += static_cast<char>(b);
    }

    // Searches both views and keeps only their last bytes, where a text that
    // goes on in the next piece starts.
    void search() {
        const auto* o = reinterpret_cast<const std::uint8_t*>(old_.data());
        const auto* w = reinterpret_cast<const std::uint8_t*>(now_.data());
        marks_.old = static_cast<std::uint16_t>(marks_.old | (texts_in(o, old_.size()) & old_marks));
        marks_.now = static_cast<std::uint16_t>(marks_.now | (texts_in(w, now_.size()) & new_marks));
        for (std::string_view a : accepted_) {
            if (!marks_.old_accepted && holds(o, old_.size(), a)) marks_.old_accepted = true;
            if (!marks_.now_accepted && holds(w, now_.size(), a)) marks_.now_accepted = true;
        }
        if (old_.size() > keep_) old_.erase(0, old_.size() - keep_);
        if (now_.size() > keep_) now_.erase(0, now_.size() - keep_);
    }

    std::vector<std::string_view> accepted_;
    std::size_t keep_ = 0;
    std::string old_, now_;
    esc_state state_ = plain;
    line_marks marks_;
};

namespace {

// Lists one offending line. A line end, CR LF or the bare LF of a log
// captured on this system, becomes the console's own line end, so that every
// listed line starts in the first column. A last line without an end is
// shown without a break. Of a line longer than what is held, its first
// 64 KiB are shown. In batch mode each line stands behind the log's name and
// its number in the log, as an error of the build, and always ends its line.
void diag_show(void*, std::string& text, std::int64_t length, std::uint8_t last, std::int64_t number) {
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
    for (std::size_t i = at; i < to.size(); ++i)
        if (to[i] == '\0') to[i] = ' ';
}

// The index after the last LF in d[from, to), or from when none.
std::size_t after_last_lf(const std::uint8_t* d, std::size_t from, std::size_t to) {
    if (to <= from) return from;
    const void* lf = memrchr(d + from, '\n', to - from);
    return lf == nullptr ? from : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - d) + 1;
}

}  // namespace

// ---- the sifter ---------------------------------------------------------
//
// A piece is searched for the places where a text can be found from (see
// hit_stops). The lines between them are passed over without being looked
// at, and so is a place that shows no text; only a line that holds one is
// found (its start and its end) and judged whole. A line that goes on into
// the next piece is held (its first diag_hold bytes) and judged whole when it
// ends; one longer than that is fed to the exact test from its first byte on.

diag_sifter::diag_sifter(report_fn on_bad, void* context, bool count_lines)
    : report_(on_bad), context_(context), count_lines_(count_lines),
      judge_(std::make_unique<diag_judge>(diag_accept)) {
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
        if (holds(line, n, proto_text)) return false;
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
        const std::size_t got = str_findall(p, d + to, end_stops, at, batch);
        ends_ += static_cast<std::int64_t>(got);
        if (got < batch) break;
        p += at[got - 1] + 1;
    }
    counted_ = to;
}

void diag_sifter::report(const std::uint8_t* line, std::size_t n) {
    held_.clear();
    hold(held_, line, n);
    report_(context_, held_, static_cast<std::int64_t>(n), line[n - 1], count_lines_ ? ends_ + 1 : 0);
    held_.clear();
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
    const bool bad = judging_ ? judge_->bad() : judge(held, held_.size(), texts_in(held, held_.size()));
    if (bad) report_(context_, held_, length_, last_, count_lines_ ? ends_ + 1 : 0);
    open_ = false;
    judging_ = false;
    length_ = 0;
    held_.clear();
}

void diag_sifter::feed(const std::uint8_t* d, std::size_t n) {
    if (n == 0) return;
    counted_ = 0;
    std::size_t p = 0;  // the bytes before p belong to lines already judged
    if (open_) {
        const std::size_t le = next_stop(d, 0, n, end_stops);
        if (le == n) {
            carry(d, n);
            count_to(d, n);
            return;
        }
        carry(d, le + 1);
        finish_open();
        p = le + 1;
    }
    hit_cursor hits(d, n, p);
    for (;;) {
        const std::size_t h = hits.peek();
        if (h >= n) {
            // Nothing from p on can make a line bad; only the last line,
            // which may go on in the next piece, is kept.
            const std::size_t start = after_last_lf(d, p, n);
            if (start < n) carry(d + start, n - start);
            break;
        }
        hits.take();
        if (d[h] == high_end) {
            p = h + 1;
            continue;
        }
        std::uint16_t marks = texts_at(d, h, n);
        if (marks == 0) continue;
        // A line to judge: from after the last line end before the stop to
        // its LF, or to a byte 138 among the stops before that.
        const std::size_t ls = after_last_lf(d, p, h);
        const void* lf = std::memchr(d + h, '\n', n - h);
        std::size_t le = lf == nullptr ? n : static_cast<std::size_t>(static_cast<const std::uint8_t*>(lf) - d);
        for (std::size_t k = hits.peek(); k < le; k = hits.peek()) {
            hits.take();
            if (d[k] == high_end) {
                le = k;
                break;
            }
            marks = static_cast<std::uint16_t>(marks | texts_at(d, k, n));
        }
        if (le == n) {
            carry(d + ls, n - ls);
            break;
        }
        if (judge(d + ls, le + 1 - ls, marks)) {
            count_to(d, ls);
            report(d + ls, le + 1 - ls);
        }
        p = le + 1;
    }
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
};
}  // namespace
const std::span<const char* const> diag_optiontext = option_lines;

void diag_usage() {
    for (const char* line : diag_usagetext) vid_putline(line);
    jmp_abort();
}

namespace {

bool diag_take(void*, const front_opt& o, const char* value) {
    if (std::string_view(o.name) == "batch") {
        front_batch = true;
        return true;
    }
    // An empty text would accept every warning: most likely an empty
    // variable in a script, so it is refused.
    if (*value == '\0') return false;
    diag_accept.emplace_back(value);
    return true;
}

}  // namespace

int diag_main(int argc, char** argv) {
    jmp_init(win_start);
    front_batch = false;
    diag_accept.clear();
    static constexpr front_opt opts[] = {{"batch"}, {"accept", 0, true}};
    const front_optresult options = front_options(argc, argv, opts, diag_take, nullptr);
    if (!front_batch) front_banner(diag_banner);
    diag_count = 0;
    if (options.first < 0) front_optfail(options);
    const std::vector<char*> args = front_positional(argc, argv, options.first);
    if (args.size() != 3) diag_usage();

    front_setname(args[1]);
    diag_file = args[1];
    str_upr(diag_file.data());

    // The upper-cased name finds the file as typed first, then a file of any
    // case in its directory.
    plat_given_add(args[1]);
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
    diag_sifter sift(diag_show, nullptr, front_batch);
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
