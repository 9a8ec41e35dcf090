// The directory scan: the directory part of a path, a directory named
// alone, the order and flags of every step of a walk with and without
// recursion, the leave hook, long paths, and a level that cannot be
// allocated. Each test walks a small tree in a scratch directory that is
// the current directory.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dir.h"
#include "plat_test.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using names = std::vector<std::string>;

// a.c  sub/{b.c  inner/{c.c}  z.h}  y.c
class dir_tree : public testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        old_ = fs::current_path();
        fs::current_path(scratch_.path());
        for (const char* f : {"a.c", "sub/b.c", "sub/inner/c.c", "sub/z.h", "y.c"}) make(f);
    }
    void TearDown() override { fs::current_path(old_); }
    void make(const std::string& name) { test_support::write_file(scratch_.path() / name, "x"); }

    // Every step of a walk: the entry's path ("/" after a directory) and the
    // flags the step set, up to and including the step that ends it.
    static names steps(const char* path, std::int16_t recurse) {
        dir_scan scan;
        EXPECT_EQ(dir_open(&scan, path, recurse), 0);
        names seen;
        for (int guard = 0; guard < 1000; ++guard) {
            EXPECT_EQ(dir_step(&scan), 0);
            std::string s;
            if (scan.done != 0) {
                s = "(done)";
            } else {
                dir_path(&scan, s);
                if (scan.top->find.entry.attrib & plat_attr_dir) s += '/';
            }
            if (scan.entered != 0) s += " entered";
            if (scan.left != 0) s += " left";
            seen.push_back(s);
            if (scan.done != 0) break;
        }
        EXPECT_EQ(scan.top, nullptr) << "a finished walk holds no level";
        EXPECT_EQ(scan.depth, 0);
        return seen;
    }

    // The paths dir_next hands out.
    static names matches(const char* path, std::int16_t recurse, const char* pattern) {
        dir_scan scan;
        dir_open(&scan, path, recurse);
        names seen;
        std::string p;
        for (int guard = 0; guard < 1000; ++guard) {
            EXPECT_EQ(dir_next(&scan, pattern), 0);
            if (scan.done != 0) break;
            dir_path(&scan, p);
            seen.push_back(p);
        }
        return seen;
    }

    test_support::scratch_dir scratch_{"dir_test"};
    fs::path old_;
};

TEST_F(dir_tree, walk_without_recursion_reports_directories_but_never_enters_them) {
    EXPECT_EQ(steps("*.*", 0), (names{"./", "../", "a.c", "sub/", "y.c", "(done) left"}));
    EXPECT_EQ(steps("SUB/*.*", 0),
              (names{"SUB/./", "SUB/../", "SUB/b.c", "SUB/inner/", "SUB/z.h", "(done) left"}));
}

TEST_F(dir_tree, walk_with_recursion_reports_a_directory_before_its_contents) {
    EXPECT_EQ(steps("*.*", 1), (names{
                                   "./",
                                   "../",
                                   "a.c",
                                   "sub/",
                                   "sub/./ entered",
                                   "sub/../",
                                   "sub/b.c",
                                   "sub/inner/",
                                   "sub/inner/./ entered",
                                   "sub/inner/../",
                                   "sub/inner/c.c",
                                   "sub/z.h left",  // inner is used up
                                   "y.c left",      // and then sub
                                   "(done) left",
                               }));
}

TEST_F(dir_tree, a_finished_level_below_the_first_calls_the_leave_hook_before_it_goes) {
    static names left;
    left.clear();
    dir_scan scan;
    dir_open(&scan, "", 1);
    EXPECT_EQ(scan.leave, nullptr);
    scan.leave = [](dir_scan* s) {
        left.push_back(s->top->directory + " at depth " + std::to_string(s->depth));
    };
    while (scan.done == 0) ASSERT_EQ(dir_step(&scan), 0);
    EXPECT_EQ(left, (names{"sub/inner/ at depth 3", "sub/ at depth 2"}));
}

TEST_F(dir_tree, next_hands_out_the_plain_files_that_match) {
    make("Mixed.C");
    make("noext");
    const struct {
        const char* path;
        std::int16_t recurse;
        const char* pattern;
        names found;
    } cases[] = {
        // Names are matched upper-cased, as DOS stored them.
        {"*.C", 0, "*.C", {"Mixed.C", "a.c", "y.c"}},
        {"*.c", 0, "*.c", {}},
        {"?.C", 0, "?.C", {"a.c", "y.c"}},
        {"*.", 0, "*.", {"noext"}},
        {"*.*", 0, "*.*", {"Mixed.C", "a.c", "noext", "y.c"}},
        {"", 0, "", {"Mixed.C", "a.c", "noext", "y.c"}},
        {"Y.C", 0, "Y.C", {"y.c"}},
        // A directory part: found ignoring case, kept as given in the paths.
        {"SUB/*.C", 0, "*.C", {"SUB/b.c"}},
        {"sub/*.*", 0, "*.*", {"sub/b.c", "sub/z.h"}},
        {"SUB\\*.H", 0, "*.H", {}},  // a backslash ends the directory part, Linux has no such directory
        // A directory named alone is walked; with a wildcard it is a pattern.
        {"sub", 0, "*.*", {"sub/b.c", "sub/z.h"}},
        {"SUB/INNER", 0, "*.*", {"SUB/INNER/c.c"}},
        {"su?", 0, "*.*", {"Mixed.C", "a.c", "noext", "y.c"}},
        {"SUB/", 0, "*.H", {"SUB/z.h"}},
        // Recursion.
        {"*.C", 1, "*.C", {"Mixed.C", "a.c", "sub/b.c", "sub/inner/c.c", "y.c"}},
        {"SUB/*.*", 1, "C.*", {"SUB/inner/c.c"}},
        // Nothing there.
        {"NONE/*.C", 0, "*.C", {}},
        {"a.c/*.C", 1, "*.C", {}},
        {"*.PAS", 1, "*.PAS", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matches(c.path, c.recurse, c.pattern), c.found)
            << c.path << " recurse " << c.recurse << " pattern " << c.pattern;
}

TEST_F(dir_tree, a_link_to_a_directory_is_reported_but_never_entered) {
    fs::create_symlink(".", scratch_.path() / "sub/loop");
    EXPECT_EQ(matches("SUB/*.*", 1, "*.*"), (names{"SUB/b.c", "SUB/inner/c.c", "SUB/z.h"}));
    EXPECT_EQ(matches("SUB/LOOP", 0, "*.*"), (names{"SUB/LOOP/b.c", "SUB/LOOP/z.h"}))
        << "named alone, it is walked like the directory it leads to";
}

TEST_F(dir_tree, paths_of_a_deep_tree_outgrow_sixty_three_characters) {
    std::string deep;
    for (int i = 0; i < 12; ++i) deep += "Level-" + std::to_string(i) + "-of-a-deep-tree/";
    make(deep + "Bottom.C");
    EXPECT_EQ(matches("*.C", 1, "BOTTOM.C"), (names{deep + "Bottom.C"}));
    ASSERT_GT(deep.size(), 200u);
    // Found from the top of the tree named in upper case.
    std::string upper = deep;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(matches((upper + "*.C").c_str(), 0, "*.C"), (names{upper + "Bottom.C"}));
}

TEST_F(dir_tree, a_level_that_cannot_be_allocated_closes_the_scan) {
    dir_scan scan;
    dir_open(&scan, "*.*", 1);
    plat_test_fail_alloc(1);
    EXPECT_EQ(dir_step(&scan), 1) << "the first level";
    EXPECT_EQ(scan.top, nullptr);
    EXPECT_EQ(scan.depth, 0);

    // The second level: sub. Everything open so far is freed.
    dir_open(&scan, "*.*", 1);
    plat_test_fail_alloc(2);
    std::string p;
    EXPECT_EQ(dir_next(&scan, "B.C"), 1);
    EXPECT_EQ(scan.top, nullptr);
    EXPECT_EQ(scan.depth, 0);
    dir_path(&scan, p);
    EXPECT_EQ(p, "");
}

TEST_F(dir_tree, open_again_or_close_midway_frees_the_levels) {
    dir_scan scan;
    dir_open(&scan, "*.*", 1);
    while (scan.depth < 3) ASSERT_EQ(dir_step(&scan), 0);
    dir_open(&scan, "*.C", 0);
    EXPECT_EQ(scan.top, nullptr);
    EXPECT_EQ(scan.depth, 0);
    EXPECT_EQ(dir_next(&scan, "*.C"), 0);
    std::string p;
    dir_path(&scan, p);
    EXPECT_EQ(p, "a.c");
    dir_close(&scan);
    EXPECT_EQ(scan.top, nullptr);
    EXPECT_EQ(scan.depth, 0);
}

}  // namespace
