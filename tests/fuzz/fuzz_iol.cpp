// Fuzz target for the stream line readers: the input becomes a temporary
// file, which iol_gets reads with several sizes (one size for the whole
// file, chosen by the input, and the sizes taking turns line by line) and
// iol_getline reads whole, alone and alternating with iol_gets. Every answer is compared with
// a plain model of the line rules: a line ends after LF or byte 138, the
// input ends at its end or before a Ctrl-Z (for good: every later call
// answers 0 again), a line is stored cut to size - 1 bytes, and the count is
// the line's full length (iol_gets caps it at the largest 16-bit count).
// Raw block reads, alone and between line reads, give every byte before the
// first Ctrl-Z exactly once.
//
// So that small inputs reach the far edges (the 512-byte window, the blocks
// the platform reads, byte 138, the 16-bit count at 32767, lines of tens of
// kilobytes), an input that starts with 0xFB is a recipe for the file
// instead: 0xFE i b stands for byte b repeated the i-th of a table of edge
// lengths, 0xFF h l b for b repeated 256 h + l + 1 times, 0xFD x for the
// byte x itself, anything else for itself. The sizes iol_gets reads with
// come from a table of edges as well, the input choosing their order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "iol.h"
#include "test_files.h"

namespace {

std::vector<std::string> model_lines(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t b = data[i];
        if (b == 26) break;
        cur.push_back(static_cast<char>(b));
        if (b == 10 || b == 138) {
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

// The file the readers work on, one per process, removed at the end; in
// memory where there is a memory file system, so that runs are fast.
const std::string& scratch() {
    static const test_support::scratch_dir dir("fuzz_iol", test_support::memory_temp_directory());
    static const std::string name = (dir / "input").string();
    return name;
}

// Lengths at the edges of the readers' buffers and counts.
constexpr std::size_t edge_lengths[] = {1,    137,  138,   139,   510,   511,   512,   513,   1023,  1024,
                                        1025, 4095, 4096,  4097,  32766, 32767, 32768, 65535, 65536, 65537};

// Sizes of the iol_gets buffer at the edges of what it stores.
constexpr std::uint16_t edge_sizes[] = {1, 2, 3, 138, 139, 140, 141, 511, 512, 513, 1024, 4096, 32767, 32768, 65535};

// The file an input stands for: the input itself, or what its recipe makes.
std::string file_of(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || data[0] != 0xFB) return std::string(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t most = 72 * 1024;  // past the second block, and still fast
    std::string file;
    for (std::size_t i = 1; i < size && file.size() < most; ++i) {
        const std::uint8_t b = data[i];
        if (b == 0xFE && i + 2 < size) {
            file.append(edge_lengths[data[i + 1] % std::size(edge_lengths)], static_cast<char>(data[i + 2]));
            i += 2;
        } else if (b == 0xFF && i + 3 < size) {
            file.append(256u * data[i + 1] + data[i + 2] + 1u, static_cast<char>(data[i + 3]));
            i += 3;
        } else if (b == 0xFD && i + 1 < size) {
            file.push_back(static_cast<char>(data[++i]));
        } else {
            file.push_back(static_cast<char>(b));
        }
    }
    if (file.size() > most) file.resize(most);
    return file;
}

void check_gets(iol_file* f, const std::string& line, std::uint16_t size) {
    std::vector<char> out(size, '\x5A');
    const std::int16_t r = iol_gets(f, out.data(), size);
    const std::size_t want_count = line.size() > 32767 ? 32767 : line.size();
    FUZZ_CHECK(r >= 0);
    FUZZ_CHECK(static_cast<std::size_t>(r) == want_count);
    const std::size_t stored = line.size() < static_cast<std::size_t>(size - 1)
                                   ? line.size()
                                   : static_cast<std::size_t>(size - 1);
    FUZZ_CHECK(std::memcmp(out.data(), line.data(), stored) == 0);
    FUZZ_CHECK(out[stored] == '\0');
}

void check_getline(iol_file* f, const std::string& line, std::size_t keep) {
    std::string out = "stale";
    const std::int64_t r = iol_getline(f, out, keep);
    FUZZ_CHECK(r >= 0);
    FUZZ_CHECK(static_cast<std::size_t>(r) == line.size());
    FUZZ_CHECK(out == line.substr(0, keep));
}

// One pass over the file. how(i) names the reader for line i: a size for
// iol_gets, 0 for iol_getline.
template <typename How>
void read_pass(const std::vector<std::string>& lines, How how) {
    iol_file f;
    iol_clear(&f);
    FUZZ_CHECK(iol_openr(&f, scratch().c_str()) >= 0);
    std::size_t i = 0;
    for (; i < lines.size(); ++i) {
        const std::uint16_t size = how(i);
        if (size == 0) check_getline(&f, lines[i], i % 2 == 0 ? SIZE_MAX : 100);
        else check_gets(&f, lines[i], size);
    }
    // The end, and it stays the end (a Ctrl-Z is never stepped over).
    for (int again = 0; again < 3; ++again, ++i) {
        const std::uint16_t size = how(i);
        if (size == 0) check_getline(&f, "", SIZE_MAX);
        else check_gets(&f, "", size);
    }
    FUZZ_CHECK(iol_close(&f) == 0);
}

// Raw reading, line reads between the raw ones: every byte before the first
// Ctrl-Z comes back once, in order, and then only 0.
void block_pass(const std::uint8_t* data, std::size_t size, bool mixed) {
    const std::size_t stop = [&] {
        const void* z = std::memchr(data, 26, size);
        return z == nullptr ? size : static_cast<std::size_t>(static_cast<const std::uint8_t*>(z) - data);
    }();
    iol_file f;
    iol_clear(&f);
    FUZZ_CHECK(iol_openr(&f, scratch().c_str()) >= 0);
    std::string got;
    for (int turn = 0;; ++turn) {
        if (mixed && turn % 2 == 1) {
            std::string line;
            const std::int64_t r = iol_getline(&f, line, 10);
            FUZZ_CHECK(r >= 0);
            const auto len = static_cast<std::size_t>(r);
            FUZZ_CHECK(got.size() + len <= stop);
            FUZZ_CHECK(line == std::string(reinterpret_cast<const char*>(data) + got.size(), std::min<std::size_t>(len, 10)));
            got.append(reinterpret_cast<const char*>(data) + got.size(), len);
            continue;
        }
        const std::uint8_t* p = nullptr;
        const std::int32_t n = iol_getblock(&f, &p);
        FUZZ_CHECK(n >= 0);
        if (n == 0) break;
        got.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    FUZZ_CHECK(got.size() == stop);
    FUZZ_CHECK(std::memcmp(got.data(), data, stop) == 0);
    const std::uint8_t* p = nullptr;
    FUZZ_CHECK(iol_getblock(&f, &p) == 0);
    char line[8];
    FUZZ_CHECK(iol_gets(&f, line, sizeof line) == 0);
    FUZZ_CHECK(iol_close(&f) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t input_size) {
    const std::string file = file_of(input, input_size);
    const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
    const std::size_t size = file.size();
    {
        std::ofstream out(scratch(), std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(size));
        FUZZ_CHECK(out.good());
    }
    const std::vector<std::string> lines = model_lines(data, size);

    // A recipe's file is long: it gets the passes only it can feed (the
    // edge sizes and the block reads); a plain input gets every pass.
    const bool recipe = input_size > 0 && input[0] == 0xFB;
    // One size for the whole file, a different one from input to input.
    static const std::uint16_t sizes[] = {1, 2, 3, 140, 513, 1024};
    const std::uint16_t whole = sizes[(input_size + (input_size > 0 ? input[0] : 0u)) % std::size(sizes)];
    if (!recipe) {
        read_pass(lines, [whole](std::size_t) { return whole; });
        read_pass(lines, [](std::size_t) { return std::uint16_t{0}; });
        read_pass(lines, [](std::size_t i) { return sizes[i % std::size(sizes)]; });
        read_pass(lines, [](std::size_t i) { return i % 2 == 0 ? std::uint16_t{0} : sizes[i % std::size(sizes)]; });
    }
    // The edge sizes in an order the input chooses: its bytes, from the end.
    // A buffer far larger than its line shows nothing new and costs a fill,
    // so a short line gets one of the small sizes.
    read_pass(lines, [&](std::size_t i) {
        const std::uint8_t pick = input_size == 0 ? 0 : input[input_size - 1 - i % input_size];
        if (pick % 5 == 0) return std::uint16_t{0};
        std::uint16_t s = edge_sizes[pick % std::size(edge_sizes)];
        if (s > 1024 && i < lines.size() && lines[i].size() < s / 2u) s = edge_sizes[pick % 10];
        return s;
    });
    if (!recipe) block_pass(data, size, false);
    block_pass(data, size, true);
    return 0;
}
