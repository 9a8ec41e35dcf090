// topicgen: the layout pass that places every passage and page in the help
// file, the writing pass that writes it front to back, and the summary.
//
// Every number of the help file is printed with at least the digits of its
// field and with more when it needs them; the layout counts the digits that
// will really be printed, so each offset is right however large the input.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "tg.h"
#include "state.h"

namespace {

std::int64_t tg_written = 0;  // bytes of the help file written so far

// How far ahead a page may start for the lines before it to be read over
// instead of seeking to it.
constexpr std::int64_t tg_skipmax = 4096;

// Digits printed for a number in a field of at least min digits.
std::int64_t tg_digits(std::int64_t value, int min) {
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

std::int64_t tg_tagline_len(const tg_tag& t) {
    return tg_digits(t.row, 2) + 1 + tg_digits(t.column, 2) + 1 + tg_digits(t.length, 2) + 1 +
           tg_digits(t.page, 2) + 1 + static_cast<std::int64_t>(std::strlen(t.file)) + 1 +
           static_cast<std::int64_t>(std::strlen(t.passage)) + 2;
}

const state_resetter tg_write_resetter([] { tg_written = 0; });

void tg_put(const char* text, std::size_t n) {
    tg_written += static_cast<std::int64_t>(n);
    if (!out_write(tg_output, text, n)) tg_writefail();
}

void tg_put(const char* text) { tg_put(text, std::strlen(text)); }

// One formatted line of the help file (names and titles are short, so the
// fixed lines always fit).
template <class... A>
void tg_putf(const char* format, A... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, format, args...);
    tg_put(buf);
}

// A text line, copied without its tag marks.
struct tg_linecopy {
    void text(const char* t, std::size_t n) { tg_put(t, n); }
    void blanks(std::size_t n) {
        char run[256];
        std::memset(run, ' ', sizeof run);
        while (n > 0) {
            const std::size_t k = n < sizeof run ? n : sizeof run;
            tg_put(run, k);
            n -= k;
        }
    }
    void mark() {}
};

// The text lines of one page, copied again from the help source.
void tg_copy(const tg_page& g) {
    tg_endline();
    // The next page usually starts a line or two further on (after a $page
    // line, or an $end and a header line): those are read over, which keeps
    // the stream's read-ahead, and nothing of them is kept. Anything else,
    // and a line that overshoots the page's start, ends in a seek.
    while (tg_srcpos < g.source && g.source - tg_srcpos <= tg_skipmax)
        if (tg_passline() == 0) break;
    if (tg_srcpos != g.source && !tg_seek(g.source)) tg_error("error seeking to page text");
    tg_srcline = g.line;
    for (std::uint16_t done = 0; done < g.lines;) {
        // A source that ends early, or changed since it was read, no longer
        // holds the text the offsets were computed from.
        if (tg_getline() == 0) tg_error("error reading input file");
        if (tg_iscommand("$tag")) continue;
        tg_linecopy copy;
        tg_linetext(copy);
        tg_put("\r\n", 2);
        ++done;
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
            at += tg_header_len(*p);
            for (const auto& g : p->pages) at += tg_pageline_len(*g);
            for (const auto& t : p->tags) at += tg_tagline_len(*t);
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
    for (const auto& p : tg_passages) tg_putf("%s %06" PRId64 "\r\n", p->name, p->offset);
    tg_put("$\r\n");
    for (const auto& p : tg_passages) {
        if (tg_written != p->offset) tg_error("error reading input file");
        tg_putf("$%s %02" PRIu32 " %02" PRIu32 " %02u %02" PRIu32 " %s\r\n", p->name,
                p->page_count, p->tag_count, static_cast<unsigned>(p->most_lines), p->widest,
                p->title);
        for (const auto& g : p->pages)
            tg_putf("%06" PRId64 " %02u %02" PRIu32 " %02" PRIu32 "\r\n", g->offset,
                    static_cast<unsigned>(g->lines), g->first_tag, g->last_tag);
        for (const auto& t : p->tags)
            tg_putf("%02u %02" PRIu32 " %02" PRIu32 " %02" PRIu32 " %s %s\r\n",
                    static_cast<unsigned>(t->row), t->column, t->length, t->page, t->file,
                    t->passage);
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
