// Fuzz target for the terminal key translation: the input is read as the
// byte stream of a terminal, one key after the other. Every call must use at
// least one byte and never more than it was given, must not look past them,
// and must decide the key from the bytes it uses alone: offered just those
// bytes it gives the same key and the same count.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "plat.h"

namespace {

bool same(const plat_key& a, const plat_key& b) {
    return a.ascii == b.ascii && a.scan == b.scan && a.shift == b.shift;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat_key none{0xEE, 0xEE, 0xEE};
    FUZZ_CHECK(plat_term_translate(data, 0, &none) == 0);

    std::size_t at = 0;
    while (at < size) {
        // The rest of the input in a block of its own exact size.
        const std::vector<std::uint8_t> rest(data + at, data + size);
        plat_key k{0xEE, 0xEE, 0xEE};
        const std::size_t used = plat_term_translate(rest.data(), rest.size(), &k);
        FUZZ_CHECK(used >= 1 && used <= rest.size());

        // Without a place for the key the count is the same.
        FUZZ_CHECK(plat_term_translate(rest.data(), rest.size(), nullptr) == used);

        const std::vector<std::uint8_t> head(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(used));
        plat_key again{0xEE, 0xEE, 0xEE};
        FUZZ_CHECK(plat_term_translate(head.data(), head.size(), &again) == used);
        FUZZ_CHECK(same(again, k));
        at += used;
    }
    return 0;
}
