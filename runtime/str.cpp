// Text routines: strings and memory, file names and line cursors.
//
// Everything works on bytes taken as unsigned values, so a byte 0x80-0xFF is
// "above a blank" and compares greater than any ASCII byte. Sizes count the
// terminating NUL. None of these routines allocates or prints.
#include "str.h"

#include <cstddef>
#include <cstring>

namespace {

using byte = unsigned char;

inline byte at(const char* p) { return static_cast<byte>(*p); }

// A single or double quote opens a quoted part in definition lines.
inline bool is_quote(byte b) { return b == '"' || b == '\''; }

// Directory separators of a path: DOS had '\' and the drive colon, Linux '/'.
inline bool is_separator(byte b) { return b == '\\' || b == ':' || b == '/'; }

// The first byte at or after p that the line cleaner has to look at: the
// text's NUL (at end), a byte with bit 7 set, a quote or the comment mark.
// Every other byte stays as it is.
const char* next_stop(const char* p, const char* end) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(p);
    const auto* e = reinterpret_cast<const std::uint8_t*>(end);
    // The NUL at end is a stop byte too; it is one past what is scanned.
    return reinterpret_cast<const char*>(str_find<str_cleanstops>(b, e));
}
// The same in a text that the cleaner changes.
inline char* next_stop(char* p, const char* end) {
    return const_cast<char*>(next_stop(static_cast<const char*>(p), end));
}

// The word with each of its bytes A-Z lower-cased (bytes 0x80-0xFF are no
// letters); the byte order of the word does not matter.
constexpr std::uint64_t lower8(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highs = 0x8080808080808080u;
    const std::uint64_t low7 = x & (0x7F * ones);
    const std::uint64_t from_a = low7 + (0x80 - 'A') * ones;      // top bit: at least 'A'
    const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * ones;  // top bit: above 'Z'
    const std::uint64_t upper = from_a & ~past_z & ~x & highs;
    return x | (upper >> 2);  // 0x80 >> 2 is the case bit
}

// The first byte at or after p that is not a blank.
const char* skip_blanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

}  // namespace

// ---- strings and memory ------------------------------------------------------

char* str_cpy(char* dst, const char* src) {
    char* d = dst;
    while ((*d++ = *src++) != '\0') {
    }
    return dst;
}

char* str_cat(char* dst, const char* src) {
    char* d = dst;
    while (*d != '\0') ++d;
    str_cpy(d, src);
    return dst;
}

std::int16_t str_eq(const char* a, const char* b) {
    for (;; ++a, ++b) {
        if (*a != *b) return 0;
        if (*a == '\0') return 1;
    }
}

std::uint16_t str_len(const char* s) {
    // A 16-bit length: a string of 64K bytes or more wraps around.
    std::uint16_t n = 0;
    while (*s++ != '\0') ++n;
    return n;
}

std::uint16_t str_vlen(const char* s, std::uint16_t escape) {
    std::uint16_t n = 0;
    while (*s != '\0') {
        if (at(s) == escape) {
            // The escape and the byte it introduces show as one character;
            // an escape with nothing after it shows as nothing.
            ++s;
            if (*s == '\0') break;
        }
        ++s;
        ++n;
    }
    return n;
}

char* str_trim(char* s, const char* set) {
    char* end = s;
    while (*end != '\0') ++end;
    while (end > s) {
        const byte b = at(end - 1);
        const bool removable = set == nullptr ? b <= 0x20 : str_isin(b, set) != 0;
        if (!removable) break;
        --end;
        *end = '\0';
    }
    return s;
}

char* str_lwr(char* s) {
    for (char* p = s; *p != '\0'; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return s;
}

char* str_upr(char* s) {
    for (char* p = s; *p != '\0'; ++p)
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    return s;
}

void* str_memcpy(void* dst, const void* src, std::uint16_t n) {
    // First byte first, so an overlapping copy to a lower address is safe and
    // one to a higher address repeats the leading bytes, as it always did.
    byte* d = static_cast<byte*>(dst);
    const byte* p = static_cast<const byte*>(src);
    for (std::uint16_t i = 0; i < n; ++i) d[i] = p[i];
    return dst;
}

void* str_memclr(void* dst, std::uint16_t n) { return str_memset(dst, n, 0); }

void* str_memset(void* dst, std::uint16_t n, std::uint16_t value) {
    byte* d = static_cast<byte*>(dst);
    const byte v = static_cast<byte>(value & 0xFF);
    for (std::uint16_t i = 0; i < n; ++i) d[i] = v;
    return dst;
}

std::int16_t str_memcmp(const void* a, const void* b, std::uint16_t n) {
    const byte* p = static_cast<const byte*>(a);
    const byte* q = static_cast<const byte*>(b);
    for (std::uint16_t i = 0; i < n; ++i) {
        if (p[i] < q[i]) return -1;
        if (p[i] > q[i]) return 1;
    }
    return 0;
}

const char* str_str(const char* text, const char* sought) {
    if (*sought == '\0') return nullptr;
    for (const char* t = text; *t != '\0'; ++t) {
        const char* a = t;
        const char* b = sought;
        while (*b != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*b == '\0') return t;
        // The rest of the text is shorter than what is sought.
        if (*a == '\0') return nullptr;
    }
    return nullptr;
}

const char* str_chr(const char* s, std::uint16_t c) {
    for (; *s != '\0'; ++s)
        if (at(s) == c) return s;
    return nullptr;
}

std::int16_t str_isin(std::uint16_t c, const char* s) { return str_chr(s, c) != nullptr ? 1 : 0; }

// ---- file names ------------------------------------------------------------------

std::int16_t str_haswild(const char* s) {
    for (; *s != '\0'; ++s)
        if (*s == '*' || *s == '?') return 1;
    return 0;
}

std::int16_t str_fnloose(const char* name) {
    bool dot = false;
    for (; *name != '\0'; ++name) {
        if (*name == '*' || *name == '?') return 1;
        if (*name == '.') dot = true;
    }
    return dot ? 0 : 1;
}

std::int16_t str_fnmatch(const char* pattern, const char* name) {
    if (*pattern == '\0') return 1;
    bool dot_seen = false;
    for (;;) {
        const char c = *name++;
        if (c == '\0') {
            // The name is used up: what is left of the pattern must be able to
            // match nothing.
            for (; *pattern != '\0'; ++pattern) {
                const char p = *pattern;
                if (p == '?' || p == '*' || (p == '.' && !dot_seen)) continue;
                return 0;
            }
            return 1;
        }
        if (c == '.') {
            dot_seen = true;
            // Wildcards left in the pattern's name part match nothing here.
            for (;;) {
                const char p = *pattern;
                if (p == '?' || p == '*') {
                    ++pattern;
                    continue;
                }
                if (p == '.') {
                    ++pattern;
                    break;
                }
                // A pattern without an extension accepts any extension.
                if (p == '\0') return 1;
                return 0;
            }
            continue;
        }
        const char p = *pattern;
        if (p == '*') continue;  // swallows this byte and stays for the next
        if (p == '?' || p == c) {
            ++pattern;
            continue;
        }
        return 0;
    }
}

std::uint16_t str_fnpos(const char* path) {
    std::uint16_t pos = 0;
    std::uint16_t i = 0;
    for (const char* p = path; *p != '\0'; ++p) {
        ++i;
        if (is_separator(at(p))) pos = i;
    }
    return pos;
}

// ---- line cursors ------------------------------------------------------------------

std::int16_t str_cleanline(char* line) {
    char* p = line;
    const char* const end = line + std::strlen(line);
    byte quote = 0;
    for (;; ++p) {
        p = next_stop(p, end);
        const byte b = static_cast<byte>(at(p) & 0x7F);
        *p = static_cast<char>(b);
        if (b == 0) break;
        if (quote != 0) {
            if (b == quote) quote = 0;
        } else if (is_quote(b)) {
            quote = b;
        } else if (b == '!') {
            break;  // a comment: it and the rest of the line go
        }
    }
    *p = '\0';
    while (p > line && at(p - 1) <= 0x20) --p;
    if (p == line) {
        *line = '\0';
        return 0;
    }
    if (p[-1] == '&') {
        // The continuation mark goes; blanks before it stay.
        p[-1] = '\0';
        return 1;
    }
    *p = '\0';
    return 0;
}

std::int16_t str_skipbl(const char** cursor) {
    *cursor = skip_blanks(*cursor);
    return **cursor == '\0' ? str_eol : 0;
}

namespace {

// str_word, with the stored word lower-cased or as it stands.
template <bool Lower>
std::int16_t take_word(const char** cursor, char* out, std::uint16_t size) {
    str_bounded text(out, size);
    const char* const start = skip_blanks(*cursor);
    *cursor = start;
    if (*start == '\0') {
        text.end();
        return str_eol;
    }
    const char* p = start;
    while (at(p) > 0x20 && at(p) != '=') ++p;
    if (at(p) == '=') ++p;  // "name=" is a word of its own
    if constexpr (Lower)
        text.put_lower(start, static_cast<std::size_t>(p - start));
    else
        text.put(start, static_cast<std::size_t>(p - start));
    *cursor = p;
    text.end();
    return 0;
}

}  // namespace

void str_bounded::put_lower(const char* bytes, std::size_t n) {
    const std::size_t left = static_cast<std::size_t>(room_ - stored_);
    const std::size_t k = n < left ? n : left;
    char* to = out_ + stored_;
    stored_ = static_cast<std::uint16_t>(stored_ + k);
    // Lower-casing twice changes nothing, so the last piece may overlap the
    // one before it.
    const auto lower = [&](std::size_t from, auto width) {
        decltype(width) x;
        std::memcpy(&x, bytes + from, sizeof x);
        x = static_cast<decltype(width)>(lower8(x));
        std::memcpy(to + from, &x, sizeof x);
    };
    if (k >= 8) {
        for (std::size_t i = 0; i + 8 < k; i += 8) lower(i, std::uint64_t{});
        lower(k - 8, std::uint64_t{});
    } else if (k >= 4) {
        lower(0, std::uint32_t{});
        lower(k - 4, std::uint32_t{});
    } else {
        for (std::size_t i = 0; i < k; ++i) lower(i, std::uint8_t{});
    }
}

std::int16_t str_word(const char** cursor, char* out, std::uint16_t size) {
    return take_word<false>(cursor, out, size);
}

std::int16_t str_lword(const char** cursor, char* out, std::uint16_t size) {
    return take_word<true>(cursor, out, size);
}

std::int16_t str_token(const char** cursor, char* out, std::uint16_t size) {
    str_bounded text(out, size);
    if (str_skipbl(cursor) == str_eol) {
        text.end();
        return str_eol;
    }
    const char* p = *cursor;
    const byte first = at(p);
    if (is_quote(first)) {
        text.put(first);
        ++p;
        for (;;) {
            const byte b = at(p);
            if (b < 0x20) {
                // Not closed before the end of the line.
                *cursor = p;
                text.end();
                return str_eol;
            }
            text.put(b);
            ++p;
            if (b == first) break;
        }
    } else {
        const char* start = p;
        while (at(p) > 0x20) ++p;
        text.put(start, static_cast<std::size_t>(p - start));
    }
    *cursor = p;
    text.end();
    return 0;
}
