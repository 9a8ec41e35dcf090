// Shared by the fuzz targets: the invariant check, which reports the broken
// condition and aborts (libFuzzer then keeps the input as a crash; the
// corpus replay fails), and the split of an input into lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

[[noreturn]] inline void fuzz_fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
    std::fflush(stderr);
    std::abort();
}

#define FUZZ_CHECK(cond)                                        \
    do {                                                        \
        if (!(cond)) fuzz_fail(#cond, __FILE__, __LINE__);      \
    } while (0)

// The input cut at every LF (the LF itself dropped), the last piece kept
// even when empty. Each piece may still hold NUL bytes.
inline std::vector<std::string> fuzz_lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') lines.emplace_back();
        else lines.back().push_back(static_cast<char>(data[i]));
    }
    return lines;
}

// A C string in a heap block of exactly its length plus the NUL, so that the
// address sanitizer sees any read or write past the end. Text after an
// embedded NUL is dropped: a routine on C strings never sees it.
inline std::vector<char> fuzz_cstring(const std::string& s) {
    std::vector<char> v(s.c_str(), s.c_str() + std::char_traits<char>::length(s.c_str()));
    v.push_back('\0');
    return v;
}
