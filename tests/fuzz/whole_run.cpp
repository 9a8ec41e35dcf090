// The frame of the whole-run fuzz targets (see whole_run.h).
#include "whole_run.h"

#include <system_error>

#include "fuzz_check.h"
#include "plat_test.h"
#include "runtime.h"
#include "test_files.h"

namespace {

struct run_exit {
    int status;
};

bool running = false;

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);

// While a run goes, its exit comes back to the target.
extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (running) {
        running = false;
        throw run_exit{status};
    }
    __real_exit(status);
}

namespace whole_run {

const fs::path& scratch(const char* tag) {
    static const test_support::scratch_dir dir(tag, test_support::memory_temp_directory());
    return dir.path();
}

void clear(const fs::path& dir) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

std::size_t count_starting(const std::vector<std::string>& lines, const std::string& prefix) {
    std::size_t n = 0;
    for (const std::string& l : lines) n += starts(l, prefix) ? 1 : 0;
    return n;
}

int run(int (*program)(int, char**), std::vector<std::string> words, void (*winstart)()) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    plat_test_reset();
    int status;
    running = true;
    try {
        jmp_init(winstart);
        status = program(static_cast<int>(words.size()), argv.data());
    } catch (const run_exit& e) {
        status = e.status;
    }
    running = false;
    return status;
}

namespace {

// A converter's failure report after its banner: the "? " message alone, or,
// once a line was read, the message, "  in line ", the line and the prompt.
void check_converter_report(const std::string& transcript, const std::string& banner) {
    FUZZ_CHECK(starts(transcript, banner));
    const std::string rest = transcript.substr(banner.size());
    const std::vector<std::string> lines = lines_of(rest);
    FUZZ_CHECK(!lines.empty() && rest.back() == '\n');
    if (lines.back() == "Push any key to continue: ") {
        // The message, the line number, the line (which may take more than
        // one screen row), the prompt.
        FUZZ_CHECK(lines.size() >= 4);
        FUZZ_CHECK(starts(lines[0], "? "));
        FUZZ_CHECK(starts(lines[1], "  in line "));
        FUZZ_CHECK(starts(lines[2], " <"));
    } else {
        // No line read yet: the message alone.
        FUZZ_CHECK(lines.size() == 1 && starts(lines[0], "? "));
    }
}

}  // namespace

void check_converter_run(int status, const fs::path& dir, const std::string& base,
                         const char* const (&ext)[4], const std::string& banner,
                         void (*check_outputs)(const fs::path& dir)) {
    FUZZ_CHECK(status == 0 || status == 1);
    std::error_code ec;
    int outputs = 0;
    for (const char* e : ext) outputs += fs::exists(dir / (base + e), ec) ? 1 : 0;
    const std::string& transcript = plat_test_transcript();
    if (status == 0) {
        FUZZ_CHECK(transcript == banner);
        FUZZ_CHECK(outputs == 4);
        check_outputs(dir);
    } else {
        FUZZ_CHECK(outputs == 0);
        check_converter_report(transcript, banner);
    }
}

}  // namespace whole_run
