// Fuzz target for the stream line readers: the input becomes a temporary
// file, which iol_gets reads with several sizes (one size for the whole
// file, and the sizes taking turns line by line) and iol_getline reads
// whole, alone and alternating with iol_gets. Every answer is compared with
// a plain model of the line rules: a line ends after LF or byte 138, the
// input ends at its end or before a Ctrl-Z (for good: every later call
// answers 0 again), a line is stored cut to size - 1 bytes, and the count is
// the line's full length (iol_gets caps it at the largest 16-bit count).
// Raw block reads, alone and between line reads, give every byte before the
// first Ctrl-Z exactly once.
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

namespace fs = std::filesystem;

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

// The file the readers work on, one per process, removed at the end.
const std::string& scratch() {
    static const test_support::scratch_dir dir("fuzz_iol");
    static const std::string name = (dir / "input").string();
    return name;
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(scratch(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        FUZZ_CHECK(out.good());
    }
    const std::vector<std::string> lines = model_lines(data, size);

    static const std::uint16_t sizes[] = {1, 2, 3, 140, 513, 1024};
    for (const std::uint16_t s : sizes) read_pass(lines, [s](std::size_t) { return s; });
    read_pass(lines, [](std::size_t) { return std::uint16_t{0}; });
    read_pass(lines, [](std::size_t i) { return sizes[i % std::size(sizes)]; });
    read_pass(lines, [](std::size_t i) { return i % 2 == 0 ? std::uint16_t{0} : sizes[i % std::size(sizes)]; });
    block_pass(data, size, false);
    block_pass(data, size, true);
    return 0;
}
