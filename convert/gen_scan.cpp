// Converter frame: logical input lines and the scanners for command words,
// values, heap values and numbers.

#include <cassert>
#include <cstring>
#include <memory>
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

namespace {

// The physical line last read ended at a byte 138: the next one goes on in
// the same line of the definition as an editor shows it.
bool gen_midline = false;

// The heap values of gen_getstr. They are handed out as plain pointers and
// live until the program ends, or until a process that runs one session
// after another (the tests, a benchmark) starts the next.
std::vector<std::unique_ptr<char[]>> gen_strings;

void gen_strings_reset() { gen_strings.clear(); }
const state_resetter gen_strings_resetter{gen_strings_reset};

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
        if (!continued) gen_firstline = gen_lastline;
        // The byte that ended the line is the last one kept unless the line
        // was cut; a cut line is taken to end at a line feed.
        gen_midline = n < room && static_cast<unsigned char>(at[n - 1]) == 138;

        if (gen_rawmode && gen_prof->rawmode) {
            str_trim(at, nullptr);
            return 0;
        }
        if (str_cleanline(at) == 0) return 0;

        // Continued: the next physical line is appended right after what is
        // left of this one, with its own quote state.
        continued = true;
        const std::uint16_t len = str_len(at);
        at += len;
        room = static_cast<std::uint16_t>(room - len);
    }
}

std::int16_t gen_getcmd(char* buf, std::uint16_t size) {
    return str_lword(&gen_cursor, buf, size) == str_eol ? 1 : 0;
}

std::int16_t gen_getval(char* buf, std::uint16_t size) {
    if (str_token(&gen_cursor, buf, size) != 0) gen_error("? Error parsing input line");
    return 0;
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
        if (gen_getcmd(word, size) == 0) return !str_eq(word, keyword);
    }
}

bool gen_textopt(const char* word, const gen_option* options, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (str_eq(word, options[i].command)) {
            gen_getval(options[i].value, gen_strsize);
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
