// The byte search of the text module (str_findall). It runs over every byte
// of every line the line reader hands out and of every log diagsift scans, so
// it takes sixteen bytes a step with the SSE2 instructions that every x86-64
// processor has; elsewhere, and for the last bytes of a range, it is the
// plain walk below. This file is the only one in the project that uses
// vector instructions.
//
// The search is a template over its stop set, built only for the sets of
// str.h that the list at the end names: each one compares against its own
// bytes held as constants, and a program holds only the searches it calls.
#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <bit>
#include <emmintrin.h>
#endif

#include "str.h"

namespace {

// Whether a stop of S stands at p, the byte after it (if any) being next.
template <const str_stops& S>
bool stops_at(const std::uint8_t* p, const std::uint8_t* end) {
    const std::uint8_t b = *p;
    if (S.high && b >= 0x80) return true;
    for (int k = 0; k < S.nbytes; ++k)
        if (b == S.bytes[k]) return true;
    if (p + 1 < end)
        for (int k = 0; k < S.npairs; ++k)
            if (b == S.pairs[k][0] && p[1] == S.pairs[k][1]) return true;
    return false;
}

#if defined(__SSE2__)
// The pairs of a stop set grouped by their first byte, so that the vector
// walk compares each first byte once ("rr" and "rn" share their 'r').
struct pair_groups {
    std::uint8_t first[8] = {};
    std::uint8_t second[8][8] = {};
    std::size_t seconds[8] = {};
    std::size_t n = 0;
};

constexpr pair_groups groups_of(const str_stops& s) {
    pair_groups g;
    for (int k = 0; k < s.npairs; ++k) {
        std::size_t j = 0;
        while (j < g.n && g.first[j] != s.pairs[k][0]) ++j;
        if (j == g.n) g.first[g.n++] = s.pairs[k][0];
        g.second[j][g.seconds[j]++] = s.pairs[k][1];
    }
    return g;
}

template <const str_stops& S>
constexpr pair_groups groups = groups_of(S);

inline __m128i same(__m128i v, std::uint8_t b) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b))); }

// The compares are unrolled by the packs, so that every byte of the set is
// a constant of the code.
template <const str_stops& S, std::size_t... K>
__m128i byte_hits(__m128i v, __m128i hit, std::index_sequence<K...>) {
    ((hit = _mm_or_si128(hit, same(v, S.bytes[K]))), ...);
    return hit;
}

template <const str_stops& S, std::size_t J, std::size_t... K>
__m128i group_hits(__m128i v, __m128i w, std::index_sequence<K...>) {
    __m128i second = _mm_setzero_si128();
    ((second = _mm_or_si128(second, same(w, groups<S>.second[J][K]))), ...);
    return _mm_and_si128(same(v, groups<S>.first[J]), second);
}

template <const str_stops& S, std::size_t... J>
__m128i pair_hits(__m128i v, __m128i w, __m128i hit, std::index_sequence<J...>) {
    ((hit = _mm_or_si128(hit, group_hits<S, J>(v, w, std::make_index_sequence<groups<S>.seconds[J]>{}))), ...);
    return hit;
}

// The vector walk. It starts at the start of the search (the offsets it
// stores count from there), stops where fewer than a step's bytes are left,
// and gives back how far it came.
template <const str_stops& S>
const std::uint8_t* walk(const std::uint8_t* p, const std::uint8_t* end, std::size_t* at, std::size_t max,
                         std::size_t& found) {
    const std::uint8_t* const start = p;
    constexpr std::ptrdiff_t step = S.npairs > 0 ? 17 : 16;  // a pair reads one byte more
    while (end - p >= step) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The top bit of each byte of hit marks a stop; with high the bytes
        // themselves mark theirs.
        __m128i hit = S.high ? v : _mm_setzero_si128();
        hit = byte_hits<S>(v, hit, std::make_index_sequence<S.nbytes>{});
        if constexpr (S.npairs > 0) {
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            hit = pair_hits<S>(v, w, hit, std::make_index_sequence<groups<S>.n>{});
        }
        for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit)); bits != 0; bits &= bits - 1) {
            at[found++] = static_cast<std::size_t>(p - start) + static_cast<std::size_t>(std::countr_zero(bits));
            if (found == max) return end;
        }
        p += 16;
    }
    return p;
}
#endif

}  // namespace

// One function per stop set, wherever it is called from.
template <const str_stops& S>
[[gnu::noinline]] std::size_t str_findall(const std::uint8_t* p, const std::uint8_t* end, std::size_t* at,
                                          std::size_t max) {
    static_assert(S.nbytes <= 8 && S.npairs <= 8, "no more than the record holds");
    const std::uint8_t* const start = p;
    std::size_t found = 0;
    if (max == 0) return 0;
#if defined(__SSE2__)
    p = walk<S>(p, end, at, max, found);
    if (found == max) return found;
#endif
    for (; p < end; ++p) {
        if (!stops_at<S>(p, end)) continue;
        at[found++] = static_cast<std::size_t>(p - start);
        if (found == max) break;
    }
    return found;
}

// The stop sets there are.
template std::size_t str_findall<str_linestops>(const std::uint8_t*, const std::uint8_t*, std::size_t*,
                                                std::size_t);
template std::size_t str_findall<str_lineends>(const std::uint8_t*, const std::uint8_t*, std::size_t*,
                                               std::size_t);
template std::size_t str_findall<str_cleanstops>(const std::uint8_t*, const std::uint8_t*, std::size_t*,
                                                 std::size_t);
template std::size_t str_findall<str_textstops>(const std::uint8_t*, const std::uint8_t*, std::size_t*,
                                                std::size_t);
template std::size_t str_findall<str_diagstops>(const std::uint8_t*, const std::uint8_t*, std::size_t*,
                                                std::size_t);
