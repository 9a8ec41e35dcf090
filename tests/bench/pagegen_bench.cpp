// Conversion time of generated pages of 1,000 to 16,000 items (the largest
// stays below 32,767 options, the most a page holds), with search
// keys and tables over them: every look-up of the conversion (markers, item
// names for itm=, fncitm= and dst=, table linking) is exercised in
// proportion to the page, so the time must grow linearly with the items.
// Built with the tests, run by hand (bin/pagegen_bench); ctest does not run
// it. The time fitted to a straight line in N is printed as
// pagegen_convert_BigO, and its error as pagegen_convert_RMS.
// "pagegen_bench --page N > big.p" writes the page of N items instead, so
// that the installed program can be timed on it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gen.h"
#include "pg.h"
#include "runtime.h"
#include "win.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

const char marker_names[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int nmarkers = 62;

std::string item_name(char kind, int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%05d", kind, i);
    return buf;
}

// A page of n items, half entry and half display, each on one of the 62
// markers of its kind with a few options; a text line per four items; a
// search key of eight items and a table of four table items per twenty
// items, and a table function per forty.
std::string page_of(int n) {
    std::string p = "prefix=big\nbckdrp title=\"Big\"\nimage\n";
    for (int row = 0; row < 4; ++row) {
        for (int m = row * 16; m < row * 16 + 16 && m < nmarkers; ++m) {
            p += '@';
            p += marker_names[m];
            p += "__ ^";
            p += marker_names[m];
            p += "__ ";
        }
        p += '\n';
    }
    // A text line per four items; the first 62 also carry a miscellaneous
    // marker (their names are unique).
    for (int i = 0; i < n / 4; ++i) {
        p += "Label " + std::to_string(i) + ":   value";
        if (i < nmarkers) {
            p += "   &";
            p += marker_names[i];
        }
        p += '\n';
    }
    p += "entry\n";
    const int half = n / 2;
    for (int i = 0; i < half; ++i)
        p += item_name('e', i) + " at=" + marker_names[i % nmarkers] + " before=chk" +
             std::to_string(i % 7) + " allow=\"0123456789\"\n";
    p += "display\n";
    for (int i = 0; i < n - half; ++i)
        p += item_name('d', i) + " at=" + marker_names[i % nmarkers] + " display=shw" +
             std::to_string(i % 5) + "\n";
    for (int k = 0; k < n / 20; ++k) {
        p += "search key=\"K" + std::to_string(k) + "\"";
        for (int j = 0; j < 8; ++j) {
            const int i = (k * 37 + j * 101) % half;
            p += " itm=" + item_name(j % 2 == 0 ? 'e' : 'd', i % (n - half)) + (j == 0 ? "/m" : "");
        }
        p += '\n';
        p += "table key=\"T" + std::to_string(k) + "\" title=\"Pick\"\n";
        for (int j = 0; j < 4; ++j)
            p += "tblitm src=s" + std::to_string(j) + " hdr=\"H\" dst=" +
                 item_name('e', (k * 53 + j * 7) % half) + (j == 1 ? " key" : "") + '\n';
        if (k % 2 == 0)
            p += "table fnc=pick" + std::to_string(k) + " fncitm=" + item_name('d', k % (n - half)) + '\n';
    }
    p += "code\nint big_code;\n";
    return p;
}

void pagegen_convert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test_support::scratch_dir dir("pagegen_bench");
    const std::string text = page_of(n);
    test_support::write_file(dir / "big.p", text);
    const std::string base = (dir.path() / "big").string();
    std::string word0 = "pagegen";
    std::string word1 = base;
    char* argv[] = {word0.data(), word1.data(), nullptr};
    for (auto _ : state) {
        // Each conversion is a session of its own, as a process would be.
        jmp_reset();
        jmp_init(win_start);
        if (pg_main(2, argv) != 0) {
            state.SkipWithError("the conversion failed");
            return;
        }
    }
    if (pg_ecnt() + pg_dcnt() != n) state.SkipWithError("not every item was converted");
    state.SetComplexityN(n);
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["input_kb"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(pagegen_convert)
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(10000)->Arg(16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    // "--page N": only write the generated page of N items to standard
    // output, for timing the real program on it.
    if (argc == 3 && std::string(argv[1]) == "--page") {
        const std::string text = page_of(std::atoi(argv[2]));
        return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The console renders on stderr; here it goes nowhere, so that the
    // figures measure the conversion and not a terminal.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
