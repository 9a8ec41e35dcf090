// topicgen: the layout pass that places every passage and page in the help
// file, the writing pass that writes it front to back, and the summary.
//
// Every number of the help file is printed with at least the digits of its
// field and with more when it needs them; the layout counts the digits that
// will really be printed, so each offset is right however large the input.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <span>

#include "tg.h"
#include "state.h"

namespace {

std::int64_t tg_written = 0;  // bytes of the help file written so far

// The most bytes out_extend hands out at once (a block of the output).
constexpr std::size_t tg_extendmax = 65536;

// How far ahead a page may start for the lines before it to be read over
// instead of seeking to it.
constexpr std::int64_t tg_skipmax = 4096;

// Digits printed for a number in a field of at least min digits.
std::int64_t tg_digits(std::int64_t value, int min) {
    // Most numbers of a help file (rows, columns, lengths, counts) are
    // below 100, in a field of two.
    if (value < 100 && min == 2) return 2;
    int d = 1;
    for (std::int64_t v = value; v >= 10; v /= 10) ++d;
    return d > min ? d : min;
}

std::int64_t tg_header_len(const tg_passage& p) {
    return 1 + p.name_len + 1 + tg_digits(p.page_count, 2) + 1 + tg_digits(p.tag_count, 2) + 1 +
           tg_digits(p.most_lines, 2) + 1 + tg_digits(p.widest, 2) + 1 + p.title_len + 2;
}

std::int64_t tg_pageline_len(const tg_page& g) {
    return tg_digits(g.offset, 6) + 1 + tg_digits(g.lines, 2) + 1 + tg_digits(g.first_tag, 2) +
           1 + tg_digits(g.last_tag, 2) + 2;
}

std::int64_t tg_tagline_len(const tg_tag& t, std::uint32_t page) {
    return tg_digits(t.row, 2) + 1 + tg_digits(t.column, 2) + 1 + tg_digits(t.length, 2) + 1 +
           tg_digits(page, 2) + 1 + t.file_len + 1 + t.passage_len + 2;
}

const state_resetter tg_write_resetter([] { tg_written = 0; });

void tg_put(const char* text, std::size_t n) {
    tg_written += static_cast<std::int64_t>(n);
    if (!out_write(tg_output, text, n)) tg_writefail();
}

// Room in the help file for a line of n bytes, to be filled in place.
char* tg_putline(std::int64_t n) {
    char* at = out_extend(tg_output, static_cast<std::size_t>(n));
    if (at == nullptr) tg_writefail();
    tg_written += n;
    return at;
}

// A number with at least min digits (leading zeros), then one byte after it.
char* tg_num(char* at, std::int64_t value, int min, char after) {
    if (value < 100 && min == 2) {
        at[0] = static_cast<char>('0' + value / 10);
        at[1] = static_cast<char>('0' + value % 10);
        at[2] = after;
        return at + 3;
    }
    const int d = static_cast<int>(tg_digits(value, min));
    for (int i = d - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    at[d] = after;
    return at + d + 1;
}

char* tg_text(char* at, const char* text, std::size_t n, char after) {
    std::memcpy(at, text, n);
    at[n] = after;
    return at + n + 1;
}

// The index, header, page and tag lines, put together in a buffer of the
// writer's own and handed to the output in large pieces. Every such line is
// shorter than longest: its numbers are at most 20 digits, its words and
// title at most 79 characters.
class tg_lines {
public:
    static constexpr std::size_t longest = 512;

    // Room for the next line.
    char* room() {
        if (sizeof buffer_ - used_ < longest) flush();
        return buffer_ + used_;
    }
    // The line put together in the room ends at end.
    void done(const char* end) { used_ = static_cast<std::size_t>(end - buffer_); }
    void flush() {
        if (used_ > 0) tg_put(buffer_, used_);
        used_ = 0;
    }

private:
    static char buffer_[65536];
    std::size_t used_ = 0;
};
char tg_lines::buffer_[65536];

// The pages a passage's tags are on, tag by tag: the page whose numbers
// hold the tag's own.
class tg_tagpages {
public:
    explicit tg_tagpages(const tg_passage& p) : p_(p) {}
    std::uint32_t page(std::uint32_t number) {
        while (p_.pages[at_]->first_tag == 0 || p_.pages[at_]->last_tag < number) ++at_;
        return static_cast<std::uint32_t>(at_ + 1);
    }

private:
    const tg_passage& p_;
    std::size_t at_ = 0;
};

// The text lines of one page, copied again from the help source.
void tg_copy(const tg_page& g) {
    tg_endline();
    // The next page usually starts a line or two further on (after a $page
    // line, or an $end and a header line): those are read over, which keeps
    // the stream's read-ahead, and nothing of them is kept. Anything else,
    // and a line that overshoots the page's start, ends in a seek.
    while (tg_srcpos < g.source && g.source - tg_srcpos <= tg_skipmax)
        if (!tg_passline()) break;
    if (tg_srcpos != g.source && !tg_seek(g.source)) tg_error("error seeking to page text");
    tg_srcline = g.line;
    static const std::string blanks(256, ' ');
    for (std::uint16_t done = 0; done < g.lines;) {
        // A source that ends early, or changed since it was read, no longer
        // holds the text the offsets were computed from.
        if (!tg_gettext("$tag")) tg_error("error reading input file");
        ++done;
        // The line without its tag marks.
        if (std::span<const std::uint16_t> marks; tg_linewhole(&marks)) {
            // Its trailing blanks are gone already: the text between the
            // marks, put together in the help file's room.
            const std::size_t n = tg_line.size() - marks.size() + 2;
            if (n <= tg_extendmax) {
                char* to = tg_putline(static_cast<std::int64_t>(n));
                std::size_t from = 0;
                for (const std::uint16_t m : marks) {
                    std::memcpy(to, tg_line.data() + from, m - from);
                    to += m - from;
                    from = m + 1u;
                }
                std::memcpy(to, tg_line.data() + from, tg_line.size() - from);
                to += tg_line.size() - from;
                to[0] = '\r';
                to[1] = '\n';
                continue;
            }
        }
        tg_linerun line;
        tg_run run{};
        while (tg_nextrun(line, run)) {
            if (run.kind == tg_runkind::text) {
                tg_put(run.text.data(), run.text.size());
            } else if (run.kind == tg_runkind::blanks) {
                for (std::size_t n = run.n; n > 0;) {
                    const std::size_t k = n < blanks.size() ? n : blanks.size();
                    tg_put(blanks.data(), k);
                    n -= k;
                }
            }
        }
        tg_put("\r\n", 2);
    }
}

}  // namespace

std::int64_t tg_layout() {
    // The widths of the offsets depend on the offsets themselves: start from
    // the narrowest and widen until nothing moves. Offsets only grow, so this
    // ends after a few rounds.
    for (;;) {
        bool moved = false;
        std::int64_t at = 3;  // the end of the index
        for (const auto& p : tg_passages) at += p->name_len + 1 + tg_digits(p->offset, 6) + 2;
        for (const auto& p : tg_passages) {
            if (p->offset != at) moved = true;
            p->offset = at;
            // The header and the tag lines hold no offset: their length is
            // the same in every round.
            if (p->fixed_len < 0) {
                p->fixed_len = tg_header_len(*p);
                tg_tagpages pages(*p);
                for (std::uint32_t i = 0; i < p->tag_count; ++i)
                    p->fixed_len += tg_tagline_len(p->tags[i], pages.page(i + 1));
            }
            at += p->fixed_len;
            for (const auto& g : p->pages) at += tg_pageline_len(*g);
            for (const auto& g : p->pages) {
                if (g->offset != at) moved = true;
                g->offset = at;
                at += g->bytes;
            }
        }
        if (!moved) return at;
    }
}

void tg_write() {
    tg_written = 0;
    tg_lines lines;
    for (const auto& p : tg_passages) {
        char* at = lines.room();
        at = tg_text(at, p->name, p->name_len, ' ');
        at = tg_num(at, p->offset, 6, '\r');
        *at++ = '\n';
        lines.done(at);
    }
    char* at = lines.room();
    std::memcpy(at, "$\r\n", 3);
    lines.done(at + 3);
    lines.flush();
    for (const auto& p : tg_passages) {
        if (tg_written != p->offset) tg_error("error reading input file");
        at = lines.room();
        *at++ = '$';
        at = tg_text(at, p->name, p->name_len, ' ');
        at = tg_num(at, p->page_count, 2, ' ');
        at = tg_num(at, p->tag_count, 2, ' ');
        at = tg_num(at, p->most_lines, 2, ' ');
        at = tg_num(at, p->widest, 2, ' ');
        at = tg_text(at, p->title, p->title_len, '\r');
        *at++ = '\n';
        lines.done(at);
        for (const auto& g : p->pages) {
            at = lines.room();
            at = tg_num(at, g->offset, 6, ' ');
            at = tg_num(at, g->lines, 2, ' ');
            at = tg_num(at, g->first_tag, 2, ' ');
            at = tg_num(at, g->last_tag, 2, '\r');
            *at++ = '\n';
            lines.done(at);
        }
        tg_tagpages pages(*p);
        const char* words = p->tag_words.data();
        for (std::uint32_t i = 0; i < p->tag_count; ++i) {
            const tg_tag& t = p->tags[i];
            at = lines.room();
            at = tg_num(at, t.row, 2, ' ');
            at = tg_num(at, t.column, 2, ' ');
            at = tg_num(at, t.length, 2, ' ');
            at = tg_num(at, pages.page(i + 1), 2, ' ');
            at = tg_text(at, words, t.file_len, ' ');
            words += t.file_len;
            at = tg_text(at, words, t.passage_len, '\r');
            words += t.passage_len;
            *at++ = '\n';
            lines.done(at);
        }
        lines.flush();
        for (const auto& g : p->pages) {
            if (tg_written != g->offset) tg_error("error reading input file");
            tg_copy(*g);
        }
    }
}

void tg_close(std::int64_t size) {
    if (tg_written != size) tg_error("error reading input file");
    iol_close(&tg_input);
    if (!out_commit()) tg_writefail();
    char line[80];
    std::snprintf(line, sizeof line, "Total of %" PRId64 " bytes in %zu passages.", size,
                  tg_passages.size());
    if (!front_batch) vid_putline(line);  // a --batch success is silent
}
