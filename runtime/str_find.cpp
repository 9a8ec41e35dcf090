// The byte search of the text module (str_findall). It runs over every byte
// of every line the line reader hands out and of every log diagsift scans, so
// it takes thirty-two bytes a step, as two vectors of sixteen, with the SSE2
// instructions that every x86-64 processor has; elsewhere, and for the last
// bytes of a range, it is the plain walk below. This file is the only one in the project that uses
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

// Whether a stop of S other than a line end stands at p, the byte after it
// (if any) being next.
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

template <const str_stops& S>
bool ends_at(const std::uint8_t* p) {
    for (int k = 0; k < S.nends; ++k)
        if (*p == S.ends[k]) return true;
    return false;
}

// The search as it goes: the offsets found so far, and whether a stop (not
// a line end) was the last one found, so that the next line end is one.
struct finding {
    const std::uint8_t* start;
    std::size_t* at;
    std::size_t max;
    std::size_t found = 0;
    bool open;

    // Stores the stop at p; false when max are stored.
    bool put(const std::uint8_t* p) {
        at[found++] = static_cast<std::size_t>(p - start);
        return found < max;
    }
};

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

[[gnu::always_inline]] inline __m128i same(__m128i v, std::uint8_t b) {
    return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(b)));
}

// The compares are unrolled by the packs, so that every byte of the set is
// a constant of the code.
template <const str_stops& S, std::size_t... K>
[[gnu::always_inline]] inline __m128i byte_hits(__m128i v, __m128i hit, std::index_sequence<K...>) {
    ((hit = _mm_or_si128(hit, same(v, S.bytes[K]))), ...);
    return hit;
}

template <const str_stops& S, std::size_t J, std::size_t... K>
[[gnu::always_inline]] inline __m128i group_hits(__m128i v, __m128i w, std::index_sequence<K...>) {
    __m128i second = _mm_setzero_si128();
    ((second = _mm_or_si128(second, same(w, groups<S>.second[J][K]))), ...);
    return _mm_and_si128(same(v, groups<S>.first[J]), second);
}

template <const str_stops& S, std::size_t... J>
[[gnu::always_inline]] inline __m128i pair_hits(__m128i v, __m128i w, __m128i hit, std::index_sequence<J...>) {
    ((hit = _mm_or_si128(hit, group_hits<S, J>(v, w, std::make_index_sequence<groups<S>.seconds[J]>{}))), ...);
    return hit;
}

template <const str_stops& S, std::size_t... K>
[[gnu::always_inline]] inline __m128i end_hits([[maybe_unused]] __m128i v, std::index_sequence<K...>) {
    __m128i hit = _mm_setzero_si128();
    ((hit = _mm_or_si128(hit, same(v, S.ends[K]))), ...);
    return hit;
}

// The stops other than line ends among the sixteen bytes at p, as the top
// bits of its bytes; with high the bytes themselves mark theirs.
template <const str_stops& S>
[[gnu::always_inline]] inline unsigned hits_at(const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = S.high ? v : _mm_setzero_si128();
    hit = byte_hits<S>(v, hit, std::make_index_sequence<S.nbytes>{});
    if constexpr (S.npairs > 0) {
        // A pair reads one byte more.
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        hit = pair_hits<S>(v, w, hit, std::make_index_sequence<groups<S>.n>{});
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

template <const str_stops& S>
[[gnu::always_inline]] inline unsigned ends_in(const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(end_hits<S>(v, std::make_index_sequence<S.nends>{})));
}

// Stores the stops of a step at p: those marked in hits, and of the line
// ends marked in ends each first one after a stop; false when max are
// stored.
template <const str_stops& S, class Mask>
[[gnu::always_inline]] inline bool store(Mask hits, Mask ends, const std::uint8_t* p, finding& f) {
    if constexpr (S.nends == 0) {
        for (; hits != 0; hits &= hits - 1)
            if (!f.put(p + std::countr_zero(hits))) return false;
        return true;
    } else {
        for (Mask all = hits | ends; all != 0; all &= all - 1) {
            // A line end is taken only as the first after a stop.
            const Mask bit = all & (~all + 1);
            if ((hits & bit) != 0) f.open = true;
            else if (f.open) f.open = false;
            else continue;
            if (!f.put(p + std::countr_zero(all))) return false;
        }
        return true;
    }
}

// The vector walk, thirty-two bytes at a time while there are, then
// sixteen. It stops where fewer than a step's bytes are left, and gives
// back how far it came (end when max stops are stored).
template <const str_stops& S>
const std::uint8_t* walk(const std::uint8_t* p, const std::uint8_t* end, finding& f) {
    constexpr std::ptrdiff_t extra = S.npairs > 0 ? 1 : 0;
    while (end - p >= 32 + extra) {
        const auto hits = static_cast<std::uint32_t>(hits_at<S>(p) | hits_at<S>(p + 16) << 16);
        // A line end counts only after a stop.
        if (hits != 0 || (S.nends > 0 && f.open)) {
            const auto ends = S.nends > 0 ? static_cast<std::uint32_t>(ends_in<S>(p) | ends_in<S>(p + 16) << 16) : 0u;
            if (!store<S>(hits, ends, p, f)) return end;
        }
        p += 32;
    }
    if (end - p >= 16 + extra) {
        const unsigned hits = hits_at<S>(p);
        if (hits != 0 || (S.nends > 0 && f.open)) {
            const unsigned ends = S.nends > 0 ? ends_in<S>(p) : 0u;
            if (!store<S>(hits, ends, p, f)) return end;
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
                                          std::size_t max, bool after_stop) {
    static_assert(S.nbytes <= 8 && S.npairs <= 8 && S.nends <= 2, "no more than the record holds");
    static_assert(S.nends == 0 || !S.high, "line ends are no high bytes");
    if (max == 0) return 0;
    finding f{p, at, max, 0, after_stop};
#if defined(__SSE2__)
    p = walk<S>(p, end, f);
    if (f.found == max) return f.found;
#endif
    for (; p < end; ++p) {
        if (stops_at<S>(p, end)) {
            f.open = true;
        } else if (f.open && ends_at<S>(p)) {
            f.open = false;
        } else {
            continue;
        }
        if (!f.put(p)) break;
    }
    return f.found;
}

// The stop sets there are, each instantiated with the signature above.
using search_fn = std::size_t(const std::uint8_t*, const std::uint8_t*, std::size_t*, std::size_t, bool);
template search_fn str_findall<str_linestops>;
template search_fn str_findall<str_lineends>;
template search_fn str_findall<str_cleanstops>;
template search_fn str_findall<str_textstops>;
template search_fn str_findall<str_textmarks>;
template search_fn str_findall<str_diagstops>;
