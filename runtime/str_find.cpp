// The byte search of the text module (str_find). It runs over every byte of
// every line the line reader hands out and of every log diagsift scans, so it
// takes sixteen bytes a step with the SSE2 instructions that every x86-64
// processor has; elsewhere it is the plain walk below. This file is the only
// one in the project that uses vector instructions.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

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

#if defined(__SSE2__)
// The vector walk for one shape of stop set (so many single bytes, so many
// pairs, the high bytes or not), so that the compiler keeps every pattern
// in a register. It starts at the start of the search (the offsets it
// stores count from there), stops where fewer than a step's bytes are
// left, and gives back how far it came.
template <int Bytes, int Pairs, bool High>
const std::uint8_t* walk(const std::uint8_t* p, const std::uint8_t* end, const str_stops& s, std::size_t* at,
                         std::size_t max, std::size_t& found) {
    const std::uint8_t* const start = p;
    constexpr std::ptrdiff_t step = Pairs > 0 ? 17 : 16;  // a pair reads one byte more
    __m128i one[Bytes > 0 ? Bytes : 1], first[Pairs > 0 ? Pairs : 1], second[Pairs > 0 ? Pairs : 1];
    for (int k = 0; k < Bytes; ++k) one[k] = _mm_set1_epi8(static_cast<char>(s.bytes[k]));
    for (int k = 0; k < Pairs; ++k) {
        first[k] = _mm_set1_epi8(static_cast<char>(s.pairs[k][0]));
        second[k] = _mm_set1_epi8(static_cast<char>(s.pairs[k][1]));
    }
    while (end - p >= step) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The top bit of each byte of hit marks a stop; with High the bytes
        // themselves mark theirs.
        __m128i hit = High ? v : _mm_setzero_si128();
        for (int k = 0; k < Bytes; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, one[k]));
        if constexpr (Pairs > 0) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            for (int k = 0; k < Pairs; ++k)
                hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(v, first[k]), _mm_cmpeq_epi8(w, second[k])));
        }
        for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit)); bits != 0; bits &= bits - 1) {
            at[found++] = static_cast<std::size_t>(p - start) + static_cast<std::size_t>(std::countr_zero(bits));
            if (found == max) return end;
        }
        p += 16;
    }
    return p;
}

using walker = const std::uint8_t* (*)(const std::uint8_t*, const std::uint8_t*, const str_stops&, std::size_t*,
                                       std::size_t, std::size_t&);

template <int Bytes, int... Pairs>
constexpr std::array<walker, sizeof...(Pairs)> walkers_of(std::integer_sequence<int, Pairs...>, bool high) {
    return high ? std::array<walker, sizeof...(Pairs)>{walk<Bytes, Pairs, true>...}
                : std::array<walker, sizeof...(Pairs)>{walk<Bytes, Pairs, false>...};
}
template <int... Bytes>
constexpr std::array<std::array<walker, 5>, sizeof...(Bytes)> walkers(std::integer_sequence<int, Bytes...>,
                                                                       bool high) {
    return {walkers_of<Bytes>(std::make_integer_sequence<int, 5>{}, high)...};
}
// [high][bytes][pairs]
constexpr std::array<std::array<std::array<walker, 5>, 9>, 2> shapes = {
    walkers(std::make_integer_sequence<int, 9>{}, false), walkers(std::make_integer_sequence<int, 9>{}, true)};
#endif

}  // namespace

std::size_t str_findall(const std::uint8_t* p, const std::uint8_t* end, const str_stops& given, std::size_t* at,
                        std::size_t max) {
    str_stops s = given;
    if (s.nbytes > 8) s.nbytes = 8;  // no more than the record holds
    if (s.npairs > 4) s.npairs = 4;
    const std::uint8_t* const start = p;
    std::size_t found = 0;
    if (max == 0) return 0;
#if defined(__SSE2__)
    p = shapes[s.high ? 1 : 0][s.nbytes][s.npairs](p, end, s, at, max, found);
    if (found == max) return found;
#endif
    for (; p < end; ++p) {
        if (!stops_at(p, end, s)) continue;
        at[found++] = static_cast<std::size_t>(p - start);
        if (found == max) break;
    }
    return found;
}

const std::uint8_t* str_find(const std::uint8_t* p, const std::uint8_t* end, const str_stops& stops) {
    std::size_t at = 0;
    return str_findall(p, end, stops, &at, 1) == 1 ? p + at : end;
}
