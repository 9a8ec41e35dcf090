// topicgen on large help sources, run as a user runs it: the page text is
// never held in memory, so a source of 50 MB needs no more memory than one of
// 5 MB with the same passages, pages and tags; and the whole run costs a
// small multiple of reading the source once with the same line reader.
// The figures are printed for the record.
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "iol.h"
#include "plat_test.h"
#include "run_tool.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// 2,000 passages of three pages, 20 lines a page and a tag on each page;
// only the width of the lines differs between sources.
void write_source(const fs::path& p, std::size_t width) {
    std::ofstream f(p, std::ios::binary);
    for (int n = 0; n < 2000; ++n) {
        f << "$p" << n << " Passage " << n << "\n";
        for (int g = 0; g < 3; ++g) {
            if (g > 0) f << "$page\n";
            for (int l = 0; l < 20; ++l) {
                std::string t = "line " + std::to_string(l) + " of page " + std::to_string(g) + " ";
                t.resize(width, 'x');
                if (l == 3) f << t.substr(0, 10) << "\x01tag\x01" << t.substr(10) << "\n$tag file target\n";
                else f << t << "\n";
            }
        }
        f << "$end\n";
    }
}

struct figures {
    long max_rss_kb = 0;
    double cpu_seconds = 0;
    double wall_seconds = 0;
    int status = -1;
};

figures run_topicgen(const fs::path& dir, const std::string& base) {
    test_support::tool_spec spec;
    spec.argv = {std::string(TOOL_DIR) + "/topicgen", base};
    spec.dir = dir.string();
    spec.out = (dir / "stdout").string();
    spec.err = (dir / "stderr").string();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = test_support::tool_start(spec);
    figures f;
    int wstatus = 0;
    rusage use{};
    if (pid > 0 && ::wait4(pid, &wstatus, 0, &use) == pid && WIFEXITED(wstatus)) f.status = WEXITSTATUS(wstatus);
    f.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.max_rss_kb = use.ru_maxrss;
    f.cpu_seconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                    static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    return f;
}

// CPU time of one pass over the file with the stream line reader.
double read_once(const fs::path& p) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    iol_file f;
    iol_clear(&f);
    EXPECT_GE(iol_openr(&f, p.string().c_str()), 0);
    std::string line;
    long lines = 0;
    while (iol_getline(&f, line, SIZE_MAX) > 0) ++lines;
    iol_close(&f);
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_GT(lines, 0);
    auto secs = [](const rusage& u) {
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    return secs(after) - secs(before);
}

TEST(topicgen_scale, memory_does_not_grow_with_the_text_and_time_stays_near_one_read) {
    plat_test_reset();
    test_support::scratch_dir scratch("topicgen_scale");
    write_source(scratch / "small.hsc", 40);
    write_source(scratch / "large.hsc", 400);
    const auto small_size = fs::file_size(scratch / "small.hsc");
    const auto large_size = fs::file_size(scratch / "large.hsc");
    ASSERT_GT(large_size, 45u * 1000 * 1000);

    const figures small = run_topicgen(scratch.path(), "small");
    const figures large = run_topicgen(scratch.path(), "large");
    ASSERT_EQ(small.status, 0);
    ASSERT_EQ(large.status, 0);
    const double read = read_once(scratch / "large.hsc");

    std::printf("source %zu bytes: peak RSS %ld KB, CPU %.2f s, wall %.2f s\n",
                static_cast<std::size_t>(small_size), small.max_rss_kb, small.cpu_seconds, small.wall_seconds);
    std::printf("source %zu bytes: peak RSS %ld KB, CPU %.2f s, wall %.2f s\n",
                static_cast<std::size_t>(large_size), large.max_rss_kb, large.cpu_seconds, large.wall_seconds);
    std::printf("one read of the large source with the line reader: CPU %.2f s\n", read);

    // Ten times the text, the same records: at most a little more memory.
    EXPECT_LE(large.max_rss_kb, small.max_rss_kb + 1024);
#ifndef TOPICGEN_SCALE_NO_TIMING
    // Two reads of the source and one write of the help file.
    EXPECT_LE(large.cpu_seconds, 6 * read + 0.25);
#endif
}

// One line of 100 MB (a tag at its end) needs no more memory than a source
// of ordinary lines: the line is read, scanned and copied in pieces.
TEST(topicgen_scale, a_line_of_100_MB_needs_the_memory_of_ordinary_lines) {
    plat_test_reset();
    test_support::scratch_dir scratch("topicgen_scale");
    {
        std::ofstream f(scratch / "ordinary.hsc", std::ios::binary);
        f << "$a Ordinary lines\n";
        for (int l = 0; l < 20; ++l) f << "line " << l << " " << std::string(70, 'o') << "\n";
        f << "line 20 \x01tag\x01\n$tag file target\n$end\n";
    }
    {
        std::ofstream f(scratch / "long.hsc", std::ios::binary);
        f << "$a One long line\n";
        const std::string block(1 << 20, 'l');
        for (int i = 0; i < 100; ++i) f << block;
        f << " \x01tag\x01\n$tag file target\n$end\n";
    }
    const figures ordinary = run_topicgen(scratch.path(), "ordinary");
    const figures lng = run_topicgen(scratch.path(), "long");
    ASSERT_EQ(ordinary.status, 0);
    ASSERT_EQ(lng.status, 0);
    // The width of the line and its tag, and the whole line at the end.
    std::ifstream h(scratch / "long.hlp", std::ios::binary);
    std::string head(200, '\0');
    h.read(head.data(), static_cast<std::streamsize>(head.size()));
    EXPECT_NE(head.find("\r\n$a 01 01 01 104857604 One long line\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("\r\n01 104857602 03 01 file target\r\n"), std::string::npos) << head;
    EXPECT_EQ(fs::file_size(scratch / "long.hlp"), head.find("lll") + 104857604 + 2);
    h.seekg(-6, std::ios::end);
    std::string tail(6, '\0');
    h.read(tail.data(), 6);
    EXPECT_EQ(tail, " tag\r\n");
    std::printf("ordinary lines: peak RSS %ld KB; one line of 100 MB: peak RSS %ld KB, wall %.2f s\n",
                ordinary.max_rss_kb, lng.max_rss_kb, lng.wall_seconds);
    EXPECT_LE(lng.max_rss_kb, 2 * ordinary.max_rss_kb);
}

}  // namespace
