// Text routines: strings and memory, file names, line cursors. They work on
// NUL-terminated byte strings, take 16-bit sizes (a size counts the NUL),
// never allocate and never print. Bytes compare as unsigned values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A text field of a given size (the NUL counted) being filled byte by byte:
// bytes are stored while there is room and dropped after it, so a word that
// is too long is consumed whole and stored cut; end() terminates the text. A
// size of 0 leaves no room, not even for the NUL.
class str_bounded {
public:
    str_bounded(char* out, std::uint16_t size)
        : out_(out), size_(size), room_(size == 0 ? 0 : static_cast<std::uint16_t>(size - 1)) {}
    void put(unsigned char b) {
        if (stored_ < room_) out_[stored_++] = static_cast<char>(b);
    }
    // n bytes at once, as n calls of put would store them.
    void put(const char* bytes, std::size_t n) {
        const std::size_t left = static_cast<std::size_t>(room_ - stored_);
        const std::size_t k = n < left ? n : left;
        if (k == 0) return;
        std::memcpy(out_ + stored_, bytes, k);
        stored_ = static_cast<std::uint16_t>(stored_ + k);
    }
    // The same with the letters A-Z lower-cased on the way.
    void put_lower(const char* bytes, std::size_t n);
    void end() {
        if (size_ != 0) out_[stored_] = '\0';
    }

private:
    char* out_;
    std::uint16_t size_;
    std::uint16_t room_;
    std::uint16_t stored_ = 0;
};

// Scanning eight bytes at a time. str_word8 takes them as a little-endian
// word, so that byte k in memory is byte k of the word on every machine;
// str_flag8 sets the top bit of each byte of the word that equals b. That
// test can also flag a byte wrongly, but only above a true flag of the same
// b, so the lowest flag, even of several tests or'ed together, is always a
// true one; str_first8 gives the index of its byte.
inline std::uint64_t str_word8(const void* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
    return x;
}
constexpr std::uint64_t str_highs8 = 0x8080808080808080u;
constexpr std::uint64_t str_flag8(std::uint64_t x, std::uint8_t b) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t y = x ^ (ones * b);
    return (y - ones) & ~y & str_highs8;
}
constexpr int str_first8(std::uint64_t flags) { return std::countr_zero(flags) / 8; }
// The word with each of its bytes A-Z lower-cased (bytes 0x80-0xFF are no
// letters); the byte order of the word does not matter.
constexpr std::uint64_t str_lower8(std::uint64_t x) {
    constexpr std::uint64_t ones = 0x0101010101010101u;
    const std::uint64_t low7 = x & (0x7F * ones);
    const std::uint64_t from_a = low7 + (0x80 - 'A') * ones;      // top bit: at least 'A'
    const std::uint64_t past_z = low7 + (0x80 - 'Z' - 1) * ones;  // top bit: above 'Z'
    const std::uint64_t upper = from_a & ~past_z & ~x & str_highs8;
    return x | (upper >> 2);  // 0x80 >> 2 is the case bit
}

// The first of the bytes [p, end) that equals one of Stops (or, with High,
// has bit 7 set), or end: sixteen bytes a step where the machine has SSE2,
// then eight a step, then byte by byte. Only [p, end) is read.
template <bool High, std::uint8_t... Stops>
inline const std::uint8_t* str_findany(const std::uint8_t* p, const std::uint8_t* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = High ? v : _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(Stops))))), ...);
        if (const int bits = _mm_movemask_epi8(hit); bits != 0)
            return p + std::countr_zero(static_cast<unsigned>(bits));
        p += 16;
    }
#endif
    while (end - p >= 8) {
        const std::uint64_t x = str_word8(p);
        std::uint64_t hits = High ? (x & str_highs8) : 0;
        ((hits |= str_flag8(x, Stops)), ...);
        if (hits != 0) return p + str_first8(hits);
        p += 8;
    }
    while (p < end && !((High && *p >= 0x80) || ... || (*p == Stops))) ++p;
    return p;
}

// Cursor status: the line is used up, or a quote is not closed.
constexpr std::int16_t str_eol = 801;

char* str_cpy(char* dst, const char* src);
char* str_cat(char* dst, const char* src);
std::int16_t str_eq(const char* a, const char* b);
std::uint16_t str_len(const char* s);
std::uint16_t str_vlen(const char* s, std::uint16_t escape);
char* str_trim(char* s, const char* set);
char* str_lwr(char* s);
char* str_upr(char* s);
void* str_memcpy(void* dst, const void* src, std::uint16_t n);
void* str_memclr(void* dst, std::uint16_t n);
void* str_memset(void* dst, std::uint16_t n, std::uint16_t value);
std::int16_t str_memcmp(const void* a, const void* b, std::uint16_t n);
const char* str_str(const char* text, const char* sought);
inline char* str_str(char* text, const char* sought) {
    return const_cast<char*>(str_str(static_cast<const char*>(text), sought));
}
const char* str_chr(const char* s, std::uint16_t c);
inline char* str_chr(char* s, std::uint16_t c) {
    return const_cast<char*>(str_chr(static_cast<const char*>(s), c));
}
std::int16_t str_isin(std::uint16_t c, const char* s);

// File names. '/' counts as a directory separator like '\' and ':'.
std::int16_t str_haswild(const char* s);
std::int16_t str_fnloose(const char* name);
std::int16_t str_fnmatch(const char* pattern, const char* name);
std::uint16_t str_fnpos(const char* path);

// Line cursors: the cursor is a pointer into a line that these move forward.
std::int16_t str_cleanline(char* line);
std::int16_t str_skipbl(const char** cursor);
std::int16_t str_word(const char** cursor, char* out, std::uint16_t size);
// str_word with the stored word lower-cased, as str_lwr would leave it.
std::int16_t str_lword(const char** cursor, char* out, std::uint16_t size);
std::int16_t str_token(const char** cursor, char* out, std::uint16_t size);
