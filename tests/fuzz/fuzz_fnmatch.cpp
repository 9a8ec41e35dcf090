// Fuzz target for the file-name routines: the input up to its first LF is a
// pattern, the rest a name (both end at a NUL byte). str_fnmatch must answer
// 0 or 1 without reading past either text, and hold to what callers rely on:
// the empty pattern, "*" and "*.*" match every name, and a name without
// wildcards matches itself. str_fnpos must give an index within the path,
// just after its last separator.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "str.h"

namespace {

bool separator(char c) { return c == '\\' || c == ':' || c == '/'; }

void check_fnpos(const char* path) {
    const std::size_t len = std::strlen(path);
    const std::uint16_t pos = str_fnpos(path);
    FUZZ_CHECK(pos <= len);
    FUZZ_CHECK(pos == 0 || separator(path[pos - 1]));
    for (std::size_t i = pos; i < len; ++i) FUZZ_CHECK(!separator(path[i]));
}

void check_loose(const char* name) {
    const bool wild = std::strpbrk(name, "*?") != nullptr;
    FUZZ_CHECK(str_haswild(name) == (wild ? 1 : 0));
    FUZZ_CHECK(str_fnloose(name) == ((wild || std::strchr(name, '.') == nullptr) ? 1 : 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* lf = static_cast<const std::uint8_t*>(std::memchr(data, '\n', size));
    const std::size_t split = lf != nullptr ? static_cast<std::size_t>(lf - data) : size;
    const std::vector<char> pattern =
        fuzz_cstring(std::string(reinterpret_cast<const char*>(data), split));
    const std::vector<char> name = fuzz_cstring(
        lf != nullptr ? std::string(reinterpret_cast<const char*>(lf + 1), size - split - 1) : std::string());

    const std::int16_t r = str_fnmatch(pattern.data(), name.data());
    FUZZ_CHECK(r == 0 || r == 1);
    FUZZ_CHECK(str_fnmatch(name.data(), pattern.data()) <= 1);

    for (const char* every : {"", "*", "*.*"}) {
        const std::vector<char> p = fuzz_cstring(every);
        FUZZ_CHECK(str_fnmatch(p.data(), name.data()) == 1);
        FUZZ_CHECK(str_fnmatch(p.data(), pattern.data()) == 1);
    }
    for (const std::vector<char>* s : {&pattern, &name}) {
        if (std::strpbrk(s->data(), "*?") == nullptr) FUZZ_CHECK(str_fnmatch(s->data(), s->data()) == 1);
        check_fnpos(s->data());
        check_loose(s->data());
    }
    return 0;
}
