// The preview run whole, in-process, on every page definition of the golden
// cases and of pagegen's fuzz corpus (the replay driver of tests/fuzz feeds
// them): with the layout warnings on, whatever the input, the run ends with
// status 0 or 1, creates no file beside the definition, and a run that
// succeeds writes exactly 25 lines of at most 80 characters each.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pg.h"
#include "test_files.h"
#include "whole_run.h"
#include "win.h"

namespace {

using namespace whole_run;

void expect(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "preview replay: %s\n", what);
    std::abort();
}

// Characters of a UTF-8 line.
std::size_t glyphs(const std::string& line) {
    std::size_t n = 0;
    for (const char c : line)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = scratch("preview_replay");
    clear(dir);
    test_support::write_file(dir / "page.p", std::string(reinterpret_cast<const char*>(data), size));
    static const test_support::scratch_dir out_dir("preview_replay_out", test_support::memory_temp_directory());
    const fs::path picture = out_dir / "picture.txt";
    // Standard output into a file for the run.
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int out = ::open(picture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    expect(saved >= 0 && out >= 0 && ::dup2(out, 1) == 1, "standard output cannot be redirected");
    ::close(out);
    const int status = run(pg_main, {"pagegen", "--batch", "--preview=text", (dir / "page").string()}, win_start);
    ::dup2(saved, 1);
    ::close(saved);

    expect(status == 0 || status == 1, "a status other than 0 or 1");
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++files;
    }
    expect(files == 1, "the preview left a file beside the definition");
    if (status != 0) return 0;
    const std::vector<std::string> lines = lines_of(test_support::read_file(picture));
    expect(lines.size() == 25, "the picture does not have 25 lines");
    for (const std::string& l : lines) expect(glyphs(l) <= 80, "a line of the picture is wider than 80");
    return 0;
}
