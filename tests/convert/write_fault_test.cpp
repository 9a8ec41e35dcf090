// Every write of a converter can fail: over each successful golden case of
// a converter, the first, second, ... write to disk is made to fail until a
// run needs no more writes. Each failing run must report the write, end with
// status 1 and leave exactly the files it started with.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert_fixture.h"
#include "gen.h"
#include "pg.h"
#include "rg.h"
#include "runtime.h"
#include "tg.h"
#include "win.h"

using namespace convert_test;
using testing::ExitedWithCode;
using testing::HasSubstr;

namespace {

const fs::path golden_dir = GOLDEN_DIR;

// A converter as a test runs it: its golden directory, its program after
// jmp_init, and the window start it hands to jmp_init as its main does.
struct converter {
    const char* tool;
    int (*run)(int argc, char** argv);
    void (*winstart)();
};

const converter converters[] = {
    {"recgen", rg_main, win_start},
    {"pagegen", pg_main, win_start},
    {"topicgen", tg_main, nullptr},
};

std::string first_line(const fs::path& p) {
    std::ifstream in(p);
    std::string line;
    std::getline(in, line);
    return line;
}

// The basename of a case that runs "<tool> <basename>" and succeeds; empty
// for any other case (redirections, other words, an expected failure, an
// answer on standard output such as --help).
std::string plain_success(const fs::path& dir, const std::string& tool) {
    for (const char* f : {"status", "stdin", "stdout"})
        if (fs::exists(dir / f)) return "";
    if (!fs::exists(dir / "cmd")) return "";
    std::istringstream words(first_line(dir / "cmd"));
    std::string name, base, extra;
    words >> name >> base;
    if (name != tool || base.empty() || base[0] == '-' || (words >> extra)) return "";
    return base;
}

void copy_inputs(const fs::path& from, const fs::path& to) {
    if (!fs::exists(from)) return;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

std::set<std::string> tree(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(e.path(), dir).string());
    return names;
}

TEST(write_faults, every_write_of_every_golden_conversion_can_fail) {
    for (const converter& c : converters) {
        int cases = 0;
        int faults = 0;
        for (const auto& entry : fs::directory_iterator(golden_dir / c.tool)) {
            const std::string base = plain_success(entry.path(), c.tool);
            if (base.empty()) continue;
            ++cases;
            SCOPED_TRACE(entry.path().filename().string());
            scratch_dir scratch{"write_fault"};
            copy_inputs(entry.path() / "in", scratch.path());
            const std::set<std::string> before = tree(scratch.path());
            args a({c.tool, (scratch.path() / base).string()});

            // The clean run tells how many writes there are to fail.
            plat_test_reset();
            jmp_init(c.winstart);
            ASSERT_EQ(c.run(a.argc(), a.data()), 0);
            const int writes = plat_test_write_calls();
            ASSERT_GT(writes, 0);
            faults += writes;

            for (int n = 1; n <= writes; ++n) {
                SCOPED_TRACE("write " + std::to_string(n));
                for (const std::string& f : tree(scratch.path()))
                    if (!before.count(f)) fs::remove(scratch.path() / f);
                EXPECT_EXIT(
                    {
                        plat_test_reset();
                        plat_test_transcript_at_exit();
                        plat_test_fail_write(n);
                        jmp_init(c.winstart);
                        c.run(a.argc(), a.data());
                    },
                    ExitedWithCode(1), HasSubstr("? Error writing output file\n"));
                EXPECT_EQ(tree(scratch.path()), before);
            }

            // One more than there are: no fault fires, the run succeeds.
            plat_test_reset();
            plat_test_fail_write(writes + 1);
            jmp_init(c.winstart);
            EXPECT_EQ(c.run(a.argc(), a.data()), 0);
        }
        EXPECT_GT(cases, 0) << c.tool;
        std::printf("%s: %d faults injected over %d golden cases\n", c.tool, faults, cases);
    }
}

}  // namespace
