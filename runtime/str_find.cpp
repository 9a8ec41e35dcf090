// The byte search of the text module (str_find). It runs over every byte of
// every line the line reader hands out and of every log diagsift scans, so it
// takes sixteen bytes a step with the SSE2 instructions that every x86-64
// processor has; elsewhere it is the plain walk below. This file is the only
// one in the project that uses vector instructions.
#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "str.h"

namespace {

// Whether a stop stands at p, the byte after it (if any) being next.
bool stops_at(const std::uint8_t* p, const std::uint8_t* end, const str_stops& s) {
    const std::uint8_t b = *p;
    if (s.high && b >= 0x80) return true;
    for (int k = 0; k < s.nbytes; ++k)
        if (b == s.bytes[k]) return true;
    if (p + 1 < end)
        for (int k = 0; k < s.npairs; ++k)
            if (b == s.pairs[k][0] && p[1] == s.pairs[k][1]) return true;
    return false;
}

}  // namespace

const std::uint8_t* str_find(const std::uint8_t* p, const std::uint8_t* end, const str_stops& given) {
    str_stops s = given;
    if (s.nbytes > 8) s.nbytes = 8;  // no more than the record holds
    if (s.npairs > 4) s.npairs = 4;
#if defined(__SSE2__)
    // A step reads sixteen bytes, and one more when pairs are sought.
    const std::ptrdiff_t step = s.npairs > 0 ? 17 : 16;
    if (end - p >= step) {
        __m128i one[8], first[4], second[4];
        for (int k = 0; k < s.nbytes; ++k) one[k] = _mm_set1_epi8(static_cast<char>(s.bytes[k]));
        for (int k = 0; k < s.npairs; ++k) {
            first[k] = _mm_set1_epi8(static_cast<char>(s.pairs[k][0]));
            second[k] = _mm_set1_epi8(static_cast<char>(s.pairs[k][1]));
        }
        const __m128i none = _mm_setzero_si128();
        while (end - p >= step) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // The top bit of each byte of hit marks a stop; with high the
            // bytes themselves mark theirs.
            __m128i hit = s.high ? v : none;
            for (int k = 0; k < s.nbytes; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, one[k]));
            if (s.npairs > 0) {
                const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
                for (int k = 0; k < s.npairs; ++k)
                    hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(v, first[k]), _mm_cmpeq_epi8(w, second[k])));
            }
            if (const int bits = _mm_movemask_epi8(hit); bits != 0)
                return p + std::countr_zero(static_cast<unsigned>(bits));
            p += 16;
        }
    }
#endif
    while (p < end && !stops_at(p, end, s)) ++p;
    return p;
}
