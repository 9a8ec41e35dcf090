// Fuzz target for the stream line readers: the input becomes a temporary
// file, which iol_gets reads with several sizes (one size for the whole
// file, and the sizes taking turns line by line) and iol_getline reads
// whole, alone and alternating with iol_gets. Every answer is compared with
// a plain model of the line rules: a line ends after LF or byte 138, the
// input ends at its end or before a Ctrl-Z (for good: every later call
// answers 0 again), a line is stored cut to size - 1 bytes, and the count is
// the line's full length (iol_gets caps it at the largest 16-bit count).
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

void check_getline(iol_file* f, const std::string& line) {
    std::string out = "stale";
    const std::int32_t r = iol_getline(f, out);
    FUZZ_CHECK(r >= 0);
    FUZZ_CHECK(static_cast<std::size_t>(r) == line.size());
    FUZZ_CHECK(out == line);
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
        if (size == 0) check_getline(&f, lines[i]);
        else check_gets(&f, lines[i], size);
    }
    // The end, and it stays the end (a Ctrl-Z is never stepped over).
    for (int again = 0; again < 3; ++again, ++i) {
        const std::uint16_t size = how(i);
        if (size == 0) check_getline(&f, "");
        else check_gets(&f, "", size);
    }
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
    return 0;
}
