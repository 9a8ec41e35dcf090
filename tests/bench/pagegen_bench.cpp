// Conversion time of generated pages (bench_page.h) of 1,000 to 20,805
// items, the largest page of that shape (32,767 options, the most a page
// holds): every look-up of the conversion is exercised in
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
#include "bench_page.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

void pagegen_convert(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    test_support::scratch_dir dir("pagegen_bench");
    const std::string text = bench_page(n);
    test_support::write_file(dir / "big.p", text);
    const std::string base = (dir.path() / "big").string();
    std::string word0 = "pagegen";
    std::string word1 = base;
    char* argv[] = {word0.data(), word1.data(), nullptr};
    for (auto _ : state) {
        // Each conversion is a session of its own, as a process would be.
        state_reset();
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
    ->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(10000)->Arg(16000)->Arg(bench_page_most)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    // "--page N": only write the generated page of N items to standard
    // output, for timing the real program on it.
    if (argc == 3 && std::string(argv[1]) == "--page") {
        const std::string text = bench_page(std::atoi(argv[2]));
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
