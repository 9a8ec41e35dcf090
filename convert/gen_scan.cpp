// Converter frame: logical input lines and the scanners for command words,
// values, heap values and numbers, and the copy of the code section.

#include <cassert>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gen.h"
#include "runtime.h"

char gen_line[gen_linesize];
const char* gen_cursor = gen_line;
std::int16_t gen_lineno = 0;
bool gen_eof = false;
bool gen_rawmode = false;
std::int32_t gen_firstline = 0;
std::int32_t gen_lastline = 0;
std::int32_t gen_wordline = 0;
std::int32_t gen_valueline = 0;

namespace {

// Where each physical line of the current logical line begins in gen_line,
// and its editor line, in order. A physical line adds an entry only where
// it adds text (a line holding only its '&' adds none), so there are never
// more entries than positions in the line.
struct gen_segment {
    std::uint16_t at;
    std::int32_t line;
};
gen_segment gen_segments[gen_linesize];
std::uint16_t gen_nsegments = 0;

void gen_segment_add(std::uint16_t at, std::int32_t line) {
    if (gen_nsegments > 0 && gen_segments[gen_nsegments - 1].at == at) {
        gen_segments[gen_nsegments - 1].line = line;
        return;
    }
    gen_segments[gen_nsegments++] = {at, line};
}

// Where the last command word of the current line begins in gen_line.
const char* gen_lastword = gen_line;

// The code section is being copied: its lines are checked for a '!' that C
// would have read as an operator.
bool gen_incode = false;

// The physical line last read ended at a byte 138: the next one goes on in
// the same line of the definition as an editor shows it.
bool gen_midline = false;

// The heap values of gen_getstr. They are handed out as plain pointers and
// live until the program ends, or until a process that runs one session
// after another (the tests, a benchmark) starts the next.
std::vector<std::unique_ptr<char[]>> gen_strings;

void gen_strings_reset() {
    gen_strings.clear();
    gen_nsegments = 0;
    gen_incode = false;
}
const state_resetter gen_strings_resetter{gen_strings_reset};

}  // namespace

namespace {

bool gen_isnamechar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A physical line of the code section, before it is cleaned: the '!' that
// will start its comment, where C would read it as an operator (!=, or '!'
// before a name, a number, '(' or another '!'), is a warning. Quotes are
// followed as the cleaning follows them (bit 7 cleared).
void gen_checkbang(const char* line) {
    unsigned char quote = 0;
    for (const char* p = line; *p != '\0'; ++p) {
        const auto b = static_cast<unsigned char>(*p & 0x7F);
        if (quote != 0) {
            if (b == quote) quote = 0;
        } else if (b == '"' || b == '\'') {
            quote = b;
        } else if (b == '!') {
            const auto next = static_cast<unsigned char>(p[1] & 0x7F);
            if (next != '=' && next != '(' && next != '!' && !gen_isnamechar(next)) return;
            // The text lost, up to the line end, as the author wrote it.
            std::size_t n = std::strlen(p);
            while (n > 0 && static_cast<unsigned char>(p[n - 1]) <= 0x20) --n;
            constexpr std::size_t shown = 40;
            gen_warnwhy(gen_lastline, [&] {
                std::string rest(p, n > shown ? shown : n);
                if (n > shown) rest += "...";
                return "'!' starts a comment at column " + std::to_string(p - line + 1) + "; \"" + rest +
                       "\" is not copied";
            });
            return;
        }
    }
}

}  // namespace

std::int16_t gen_getline() {
    gen_cursor = gen_line;
    char* at = gen_line;
    std::uint16_t room = gen_linesize;
    bool continued = false;
    for (;;) {
        // Only what fits in the room left is kept (one byte for the NUL);
        // the rest of a longer line is passed over, never held. An embedded
        // NUL ends the text there, as for any C line.
        const std::int16_t n = gen_eof ? 0 : iol_gets(&gen_input, at, room);
        if (n < 0) gen_error("? Error reading input file");
        if (n == 0) {
            // A continued line that the end of the input cuts short is still
            // delivered, even when nothing but the '&' was on it; the end is
            // reported by the next call.
            if (continued) return 0;
            gen_line[0] = '\0';
            gen_eof = true;
            return 1;
        }
        gen_lineno = static_cast<std::int16_t>(gen_lineno + 1);
        gen_lastline = gen_lastline == 0 ? 1 : gen_lastline + (gen_midline ? 0 : 1);
        if (!continued) {
            gen_firstline = gen_lastline;
            gen_nsegments = 0;
            gen_lastword = gen_line;
        }
        gen_segment_add(static_cast<std::uint16_t>(at - gen_line), gen_lastline);
        // The byte that ended the line is the last one kept unless the line
        // was cut; a cut line is taken to end at a line feed.
        gen_midline = n < room && static_cast<unsigned char>(at[n - 1]) == 138;

        if (gen_rawmode && gen_prof->rawmode) {
            str_trim(at, nullptr);
            return 0;
        }
        if (gen_incode) gen_checkbang(at);
        if (str_cleanline(at) == 0) return 0;

        // Continued: the next physical line is appended right after what is
        // left of this one, with its own quote state.
        continued = true;
        const std::uint16_t len = str_len(at);
        at += len;
        room = static_cast<std::uint16_t>(room - len);
    }
}

std::int32_t gen_lineat(const char* pos) {
    if (gen_nsegments == 1) return gen_segments[0].line;  // a line not continued
    const auto at = static_cast<std::size_t>(pos - gen_line);
    for (std::uint16_t i = gen_nsegments; i > 0; --i)
        if (gen_segments[i - 1].at <= at) return gen_segments[i - 1].line;
    return gen_firstline;
}

namespace {

// Past the blanks before a word or value: where the author wrote it.
void gen_skipblanks() {
    while (*gen_cursor == ' ') ++gen_cursor;
}

}  // namespace

bool gen_getcmd(char* buf, std::uint16_t size) {
    gen_skipblanks();
    gen_wordline = gen_lineat(gen_cursor);
    gen_lastword = gen_cursor;
    return str_lword(&gen_cursor, buf, size) != str_eol;
}

void gen_getval(char* buf, std::uint16_t size) {
    gen_skipblanks();
    gen_valueline = gen_lineat(gen_cursor);
    const char* start = gen_cursor;
    if (str_token(&gen_cursor, buf, size) == 0) return;
    // Nothing after the command, or a quote that the line does not close.
    if (*start == '\0') {
        gen_errorwhy("? Error parsing input line", [&] {
            std::string word;
            if (gen_lastword < start) word.assign(gen_lastword, static_cast<std::size_t>(start - gen_lastword));
            word = word.substr(0, word.find(' '));
            return word.empty() ? std::string("a value is missing at the end of the line")
                                : "'" + word + "' needs a value";
        });
    }
    gen_errorwhy("? Error parsing input line", [&] {
        return "the quote at column " + std::to_string(start - gen_line + 1) + " is not closed on this line";
    });
}

void gen_getstr(char** p) {
    assert(gen_prof->getstr);
    char work[gen_strsize];
    gen_getval(work, sizeof work);
    const std::size_t n = std::strlen(work) + 1;
    std::unique_ptr<char[]> s = mem_newbuf(n);
    if (s) std::memcpy(s.get(), work, n);
    char* value = mem_adopt(gen_strings, std::move(s));
    if (value == nullptr) gen_error("? Out of memory parsing line");
    *p = value;
}

bool gen_nextcmd(char* word, std::uint16_t size, const char* keyword, const char* eofmsg) {
    for (;;) {
        if (gen_getline() != 0) gen_error(eofmsg);
        if (gen_getcmd(word, size)) return !str_eq(word, keyword);
    }
}

bool gen_textopt(const char* word, const gen_option* options, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (str_eq(word, options[i].command)) {
            gen_getval(options[i].value, gen_strsize);
            if (options[i].line != nullptr) *options[i].line = gen_valueline;
            return true;
        }
    }
    return false;
}

std::int16_t gen_getnum(const char* text) {
    const std::uint16_t len = str_len(text);
    std::int32_t value = 0;
    const std::uint16_t used = num_parse(text, len, &value, 10);
    if (used == 0 || used != len) gen_error("? Illegal number");
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value)));
}

void gen_copycode(bool heading_always) {
    if (heading_always) gen_puts(gen_init, "/* Inline code. */\n");
    bool first = true;
    gen_incode = true;
    while (gen_getline() == 0) {
        if (first && !heading_always) gen_puts(gen_init, "/* Inline code. */\n");
        first = false;
        gen_from(gen_init, gen_firstline);
        gen_put(gen_init, {gen_line, "\n"});
    }
    gen_incode = false;
}
