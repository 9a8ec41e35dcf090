// Fuzz target for the whole of pagegen: the input is a page definition,
// written to a scratch directory in memory (/dev/shm when there is one) and
// converted in-process, from the banner to the last output. A failed run
// leaves through exit(1); the target is linked with exit wrapped
// (-Wl,--wrap=exit), so that while a conversion runs that exit comes back
// here as an exception, after the runtime's own shutdown has deleted the
// outputs.
//
// Whatever the input: the run ends with status 0 or 1; status 0 shows only
// the banner and leaves all four outputs, whose counts agree with each other
// (every text run, item, option and search key declared in the header file
// is set up once in the initialization function, and the external file
// declares exactly what the allocation file defines); status 1 leaves no
// output and ends its report with a "? " diagnostic, and with the key prompt
// when a line had been read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_check.h"
#include "gen.h"
#include "pg.h"
#include "plat_test.h"
#include "runtime.h"

namespace {

namespace fs = std::filesystem;

struct fuzz_exit {
    int status;
};

bool converting = false;

const std::string banner =
    "PAGEGEN V1.1(111) - PDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
const char* const output_ext[] = {".ph", ".pa", ".px", ".pi"};

const fs::path& scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "fuzz_pagegen.XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) fuzz_fail("no scratch directory", __FILE__, __LINE__);
        return fs::path(name.data());
    }();
    return dir;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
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

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The five sizes of the header file, in its order (texts, entry items,
// display items, options, search keys).
std::vector<long> sizes_of(const std::vector<std::string>& ph) {
    FUZZ_CHECK(ph.size() >= 8);
    FUZZ_CHECK(ph[0] == "/* Sizes of all arrays. */" && ph[1].empty());
    std::vector<long> sizes;
    static const char* const names[] = {"_tcnt ", "_ecnt ", "_dcnt ", "_ocnt ", "_scnt "};
    for (int i = 0; i < 5; ++i) {
        const std::string& l = ph[2 + static_cast<std::size_t>(i)];
        FUZZ_CHECK(starts(l, "#define "));
        const std::size_t blank = l.rfind(' ');
        FUZZ_CHECK(blank != std::string::npos && blank >= 5);
        FUZZ_CHECK(l.compare(blank - 5, 6, names[i]) == 0);
        sizes.push_back(std::strtol(l.c_str() + blank + 1, nullptr, 10));
    }
    return sizes;
}

void check_outputs(const fs::path& dir) {
    const std::vector<std::string> ph = lines_of(slurp(dir / "page.ph"));
    const std::vector<std::string> pa = lines_of(slurp(dir / "page.pa"));
    const std::vector<std::string> px = lines_of(slurp(dir / "page.px"));
    const std::vector<std::string> pi = lines_of(slurp(dir / "page.pi"));
    const std::vector<long> sizes = sizes_of(ph);

    // The external file declares what the allocation file defines.
    FUZZ_CHECK(pa.size() == px.size() && pa.size() >= 7);
    FUZZ_CHECK(pa[0] == "/* Memory allocation. */" && px[0] == "/* External memory reference. */");
    for (std::size_t i = 1; i < pa.size(); ++i) {
        if (i < 6 || pa[i].empty()) FUZZ_CHECK(pa[i] == px[i]);
        else FUZZ_CHECK(px[i] == "extern " + pa[i]);
    }

    // Inside the initialization function, one call per counted record.
    long texts = 0, items = 0, options = 0, keys = 0;
    std::size_t i = 0;
    while (i < pi.size() && !(starts(pi[i], "int ") && pi[i].find("_pagini(void)") != std::string::npos)) ++i;
    FUZZ_CHECK(i < pi.size());
    for (++i; i < pi.size() && pi[i] != "}"; ++i) {
        const std::string& l = pi[i];
        if (starts(l, " pdf_set_t(")) ++texts;
        else if (starts(l, " pdf_set_i(")) ++items;
        else if (starts(l, " pdf_addopt_")) ++options;
        else if (starts(l, " pdf_set_s(")) ++keys;
    }
    FUZZ_CHECK(i < pi.size());
    FUZZ_CHECK(texts == sizes[0]);
    FUZZ_CHECK(items == sizes[1] + sizes[2]);
    FUZZ_CHECK(options == sizes[3]);
    FUZZ_CHECK(keys == sizes[4]);
}

void check_report(const std::string& transcript) {
    FUZZ_CHECK(starts(transcript, banner.c_str()));
    const std::string rest = transcript.substr(banner.size());
    const std::vector<std::string> lines = lines_of(rest);
    FUZZ_CHECK(!lines.empty() && rest.back() == '\n');
    const std::string prompt = "Push any key to continue: ";
    if (lines.back() == prompt) {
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

extern "C" [[noreturn]] void __real_exit(int status);

// While a conversion runs, its exit comes back to the target.
extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (converting) {
        converting = false;
        throw fuzz_exit{status};
    }
    __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = scratch();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    {
        std::ofstream out(dir / "page.p", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::string base = (dir / "page").string();
    std::string word0 = "pagegen";
    char* argv[] = {word0.data(), base.data(), nullptr};

    plat_test_reset();
    int status;
    converting = true;
    try {
        jmp_init();
        status = pg_main(2, argv);
    } catch (const fuzz_exit& e) {
        status = e.status;
    }
    converting = false;

    FUZZ_CHECK(status == 0 || status == 1);
    int outputs = 0;
    for (const char* ext : output_ext) outputs += fs::exists(dir / ("page" + std::string(ext)), ec) ? 1 : 0;
    const std::string& transcript = plat_test_transcript();
    if (status == 0) {
        FUZZ_CHECK(transcript == banner);
        FUZZ_CHECK(outputs == 4);
        check_outputs(dir);
    } else {
        FUZZ_CHECK(outputs == 0);
        check_report(transcript);
    }
    return 0;
}
