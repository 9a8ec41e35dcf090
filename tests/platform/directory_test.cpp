// The platform's directory services: every entry of a directory in byte
// order of the names, the directory bit, the attribute mask, and the test
// whether a path names a directory.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plat.h"
#include "plat_test.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class Directories : public ::testing::Test {
protected:
    void SetUp() override { plat_test_reset(); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void make(const std::string& name) { test_support::write_file(dir_ / name, "x"); }

    // "name" for a file, "name/" for a directory, "name@" for a link, in
    // the order of the enumeration.
    std::vector<std::string> list(const std::string& directory, std::uint8_t mask) {
        std::vector<std::string> seen;
        plat_find f;
        for (int r = plat_findfirst(&f, directory.c_str(), mask); r == 0; r = plat_findnext(&f)) {
            std::string s = f.entry.name;
            if (f.entry.attrib & plat_attr_dir) s += '/';
            if (f.entry.link) s += '@';
            seen.push_back(s);
        }
        EXPECT_TRUE(f.entries.empty()) << "a used-up enumeration keeps no listing";
        return seen;
    }

    test_support::scratch_dir scratch_{"console_dirs"};
    fs::path dir_ = scratch_.path();
};

TEST_F(Directories, EntriesComeInByteOrderWithTheirKind) {
    for (const char* n : {"b.c", "B.C", "a.c", "_x", "Zeta", ".hidden", "\xe9t\xe9"}) make(n);
    fs::create_directories(dir_ / "sub");
    fs::create_symlink("sub", dir_ / "tosub");
    fs::create_symlink("a.c", dir_ / "toa");
    fs::create_symlink("missing", dir_ / "dangling");
    const std::vector<std::string> all = {"./",  "../",      ".hidden", "B.C",   "Zeta",
                                          "_x",  "a.c",     "b.c",     "dangling@", "sub/",
                                          "toa@", "tosub/@", "\xe9t\xe9"};
    EXPECT_EQ(list(path("") + "/", plat_attr_dir), all);
    const std::vector<std::string> files = {".hidden", "B.C", "Zeta",     "_x",   "a.c",
                                            "b.c",     "dangling@", "toa@", "\xe9t\xe9"};
    EXPECT_EQ(list(path("") + "/", 0), files) << "without the directory bit no directory is listed";
}

TEST_F(Directories, TheDirectoryIsFoundIgnoringCase) {
    make("Sub/Deeper/one");
    EXPECT_EQ(list(path("SUB/DEEPER/"), 0), std::vector<std::string>{"one"});
    EXPECT_EQ(list(path("sub/"), 0), std::vector<std::string>{}) << "a directory alone is no file";
    EXPECT_TRUE(plat_isdir(path("SUB/deeper").c_str()));
    EXPECT_TRUE(plat_isdir(path("SUB/").c_str()));
    EXPECT_FALSE(plat_isdir(path("SUB/DEEPER/ONE").c_str())) << "a file";
    EXPECT_FALSE(plat_isdir(path("NONE").c_str()));
    EXPECT_FALSE(plat_isdir(""));
}

TEST_F(Directories, TheCurrentDirectoryIsTheEmptyPath) {
    make("here.c");
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    EXPECT_EQ(list("", 0), std::vector<std::string>{"here.c"});
    EXPECT_TRUE(plat_isdir("."));
    fs::current_path(old);
}

TEST_F(Directories, ADirectoryThatCannotBeReadIsEmpty) {
    make("file");
    plat_find f;
    EXPECT_EQ(plat_findfirst(&f, path("missing/").c_str(), plat_attr_dir), -1);
    EXPECT_EQ(plat_findfirst(&f, (path("file") + "/").c_str(), plat_attr_dir), -1);
    EXPECT_EQ(plat_findnext(&f), -1);
    EXPECT_TRUE(f.entries.empty());
}

}  // namespace

namespace {

// The case lookup keeps a directory's listing: a directory is read once for
// many names, a change made behind the layer's back is seen, and the
// layer's own deletions and its programs' files keep the listing in step.
class Listings : public ::testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        old_ = fs::current_path();
        fs::current_path(dir_);
    }
    void TearDown() override { fs::current_path(old_); }
    static void make(const std::string& name) { test_support::write_file(name, "x"); }
    // Sets the directory's change time an hour back, so that a listing of
    // it is taken as current until it changes again.
    void age() const {
        fs::last_write_time(dir_, fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    // The directory changes without its change time showing it.
    void change_unseen(const std::string& name) const {
        const auto when = fs::last_write_time(dir_);
        make(name);
        fs::last_write_time(dir_, when);
    }

    test_support::scratch_dir scratch_{"console_listings"};
    fs::path dir_ = scratch_.path();
    fs::path old_;
};

TEST_F(Listings, ADirectoryIsReadOnceForManyNames) {
    make("a.txt");
    age();
    EXPECT_EQ(plat_resolve("A.TXT"), "a.txt");
    // A name added without the directory's time changing stays unseen: the
    // second look-up used the listing instead of reading the directory.
    change_unseen("b.txt");
    EXPECT_EQ(plat_resolve("B.TXT"), "B.TXT");
    EXPECT_EQ(plat_resolve("b.txt"), "b.txt") << "a name as given is always looked up itself";
}

TEST_F(Listings, AScanOfTheDirectoryServesTheLookup) {
    make("a.txt");
    age();
    plat_find f;
    ASSERT_EQ(plat_findfirst(&f, "", 0), 0);
    // Added unseen after the scan: the look-up uses what the scan read.
    change_unseen("b.txt");
    EXPECT_EQ(plat_resolve("B.TXT"), "B.TXT");
    EXPECT_EQ(plat_resolve("A.TXT"), "a.txt");
}

TEST_F(Listings, AChangeBehindTheLayersBackIsSeen) {
    make("a.txt");
    age();
    EXPECT_EQ(plat_resolve("A.TXT"), "a.txt");
    make("B.txt");
    EXPECT_EQ(plat_resolve("B.TXT"), "B.txt");
    fs::remove("a.txt");
    make("A.Txt");
    EXPECT_EQ(plat_resolve("A.TXT"), "A.Txt");
    fs::remove("A.Txt");
    EXPECT_FALSE(plat_exists("A.TXT"));
    // A listing of a directory that has only just changed is not kept.
    make("c.txt");
    EXPECT_EQ(plat_resolve("C.TXT"), "c.txt");
    make("d.txt");
    EXPECT_EQ(plat_resolve("D.TXT"), "d.txt");
}

TEST_F(Listings, TheLayersDeletionsAndProgramsKeepItInStep) {
    make("a.obj");
    make("a.exe");
    age();
    EXPECT_EQ(plat_resolve("A.OBJ"), "a.obj");
    // A deletion through the layer is written into the listing, which stays
    // current: a name added unseen afterwards is still not read.
    EXPECT_EQ(plat_remove("A.OBJ"), 0);
    EXPECT_FALSE(plat_exists("A.OBJ"));
    EXPECT_FALSE(fs::exists("a.obj"));
    change_unseen("x.txt");
    EXPECT_EQ(plat_resolve("X.TXT"), "X.TXT");
    // What a program makes is found: a look-up that finds nothing in the
    // listing kept across the program reads the directory again.
    const plat_exit e = plat_run({"sh", "-c", "echo > b.Obj"});
    ASSERT_TRUE(e.started);
    EXPECT_EQ(plat_resolve("B.OBJ"), "b.Obj");
    EXPECT_TRUE(plat_exists("B.OBJ"));
    EXPECT_EQ(plat_remove("A.EXE"), 0);
    EXPECT_EQ(plat_remove("B.OBJ"), 0);
    EXPECT_FALSE(fs::exists("a.exe"));
    EXPECT_FALSE(fs::exists("b.Obj"));
}

}  // namespace
