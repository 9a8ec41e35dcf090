// Fuzz target for the whole of pagegen: the input is a page definition,
// written to a scratch directory in memory (/dev/shm when there is one) and
// converted in-process, from the banner to the last output (whole_run.h).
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
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "pg.h"
#include "test_files.h"
#include "whole_run.h"
#include "win.h"

namespace {

using namespace whole_run;
using test_support::read_file;
using test_support::write_file;

const std::string banner =
    "PAGEGEN V1.1(111) - PDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
const char* const output_ext[] = {".ph", ".pa", ".px", ".pi"};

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
    const std::vector<std::string> ph = lines_of(read_file(dir / "page.ph"));
    const std::vector<std::string> pa = lines_of(read_file(dir / "page.pa"));
    const std::vector<std::string> px = lines_of(read_file(dir / "page.px"));
    const std::vector<std::string> pi = lines_of(read_file(dir / "page.pi"));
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = scratch("fuzz_pagegen");
    clear(dir);
    write_file(dir / "page.p", std::string(reinterpret_cast<const char*>(data), size));
    const int status = run(pg_main, {"pagegen", (dir / "page").string()}, win_start);
    check_converter_run(status, dir, "page", output_ext, banner, check_outputs);
    return 0;
}
