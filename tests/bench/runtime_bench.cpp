// Throughput of console output (into the screen and rendered on stderr,
// which main points at /dev/null) and of the buffered line reader.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "plat.h"
#include "test_files.h"
#include "runtime.h"

namespace {

namespace fs = std::filesystem;

// Lines as the tools print them: text and CR LF, scrolling the screen.
void vid_puts_lines(benchmark::State& state) {
    const std::string line = "? Illegal number  in line 1234: field  custno  n  8  key unique" "\r\n";
    for (auto _ : state) vid_puts(line.c_str());
    plat_flush();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}
BENCHMARK(vid_puts_lines);

// Lines as diagsift lists them (vid_putline), each scrolling the screen.
void vid_putline_lines(benchmark::State& state) {
    const std::string line = "Error CUSTPAGE.C 140: Undefined symbol 'cust_key' in function cust_find";
    for (auto _ : state) vid_putline(line.c_str());
    plat_flush();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(vid_putline_lines);

// One scroll of the whole 25-row screen, as every line end on the last row
// does.
void vid_scroll_screen(benchmark::State& state) {
    for (auto _ : state) vid_scroll(1, 25, 1, 80, 1);
    benchmark::DoNotOptimize(vid_screen[0]);
}
BENCHMARK(vid_scroll_screen);

// Text without line ends, of every glyph byte: eager wrap, and glyphs that
// take two or three bytes of UTF-8.
void vid_puts_glyphs(benchmark::State& state) {
    std::string text;
    for (int b = 1; b < 256; ++b)
        if (b != 8 && b != 10 && b != 11 && b != 12 && b != 13) text += static_cast<char>(b);
    for (auto _ : state) vid_puts(text.c_str());
    plat_flush();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(vid_puts_glyphs);

// A large definition-like file: lines of 10 to 120 bytes with CR LF.
class big_file {
public:
    big_file() {
        std::mt19937 rng(42);
        std::uniform_int_distribution<int> len(10, 120), ch('a', 'z');
        std::string data;
        while (data.size() < (32u << 20)) {
            const int n = len(rng);
            for (int i = 0; i < n; ++i) data += static_cast<char>(ch(rng));
            data += "\r\n";
        }
        test_support::write_file(path_, data);
        size_ = data.size();
    }
    const fs::path& path() const { return path_; }
    std::size_t size() const { return size_; }

private:
    test_support::scratch_dir dir_{"runtime_bench"};
    fs::path path_ = dir_ / "big.txt";
    std::size_t size_ = 0;
};

const big_file& input() {
    static const big_file f;
    return f;
}

void iol_gets_file(benchmark::State& state) {
    const big_file& f = input();
    char line[1024];
    std::int64_t lines = 0;
    for (auto _ : state) {
        iol_file s;
        iol_clear(&s);
        if (iol_openr(&s, f.path().c_str()) < 0) {
            state.SkipWithError("cannot open the input");
            return;
        }
        while (iol_gets(&s, line, sizeof line) > 0) ++lines;
        iol_close(&s);
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(iol_gets_file)->Unit(benchmark::kMillisecond);

void iol_getline_file(benchmark::State& state) {
    const big_file& f = input();
    std::string line;
    std::int64_t lines = 0;
    for (auto _ : state) {
        iol_file s;
        iol_clear(&s);
        if (iol_openr(&s, f.path().c_str()) < 0) {
            state.SkipWithError("cannot open the input");
            return;
        }
        while (iol_getline(&s, line, 1024) > 0) ++lines;
        iol_close(&s);
    }
    benchmark::DoNotOptimize(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.size()));
}
BENCHMARK(iol_getline_file)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The console renders on stderr; here it goes nowhere, so that the
    // figures measure the program and not a terminal.
    if (std::freopen("/dev/null", "w", stderr) == nullptr) return 1;
    jmp_init();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    jmp_term();
    return 0;
}
