// The rest of the Linux layer: files and their case-insensitive lookup, the
// clock and the allocation fault countdown.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "plat.h"
#include "plat_test.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Each test works in a scratch directory of its own. path() turns a short name into the full one
// handed to the plat_ calls, while make() and slurp() reach the same files by exact name through
// test_support, so what the layer did is checked without its own case lookup. There is no SetUp
// here: a test that depends on the layer's remembered state calls plat_test_reset itself.
class Files : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void make(const std::string& name, const std::string& bytes) { test_support::write_file(dir_ / name, bytes); }
    std::string slurp(const std::string& name) const { return test_support::read_file(dir_ / name); }
    // Reads until plat_read gives 0 or less, so a failed read ends the text early just as the end
    // of the file does. The 14 bytes of "hello, world\r\n" take two full reads of 7 and a third
    // that returns 0.
    std::string read_all(int h) const {
        std::string s;
        char buf[7];  // small, so that several reads are needed
        long n;
        while ((n = plat_read(h, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
        return s;
    }
    test_support::scratch_dir scratch_{"console_files"};
    // Must stay declared after scratch_: members are initialised in declaration order, and this
    // one takes its value from scratch_.
    fs::path dir_ = scratch_.path();
};

TEST_F(Files, ResolveFindsAnExistingNameIgnoringCase) {
    make("Cust.D", "x");
    make("ab", "1");
    make("AB", "2");
    EXPECT_EQ(plat_resolve(path("Cust.D").c_str()), path("Cust.D")) << "the name as given";
    EXPECT_EQ(plat_resolve(path("CUST.D").c_str()), path("Cust.D"));
    EXPECT_EQ(plat_resolve(path("cust.d").c_str()), path("Cust.D"));
    EXPECT_EQ(plat_resolve(path("ab").c_str()), path("ab")) << "an exact match wins";
    // "Ab" has no exact match and fits both "ab" and "AB"; 'A' (65) sorts before 'a' (97), so "AB"
    // is taken.
    EXPECT_EQ(plat_resolve(path("Ab").c_str()), path("AB")) << "else the first in byte order";
    // A lookup without a match returns the path unchanged, so the result alone does not tell
    // whether the file exists.
    EXPECT_EQ(plat_resolve(path("missing.d").c_str()), path("missing.d"));
    EXPECT_EQ(plat_resolve(path("CUST.DX").c_str()), path("CUST.DX")) << "whole names only";
}

TEST_F(Files, ResolveFoldsEveryComponent) {
    make("sub/File.txt", "x");
    make("Logs/deep/Build.log", "x");
    make("two/a", "lower");
    make("TWO/a", "upper");
    // Both names are relative to the scratch directory. Only the case of a component may change:
    // doubled slashes, "." and "..", and a trailing slash come back as they were given. An exact
    // match wins for each component too, so "two/A" stays in "two" although "TWO" sorts first.
    struct {
        const char* given;
        const char* found;
    } cases[] = {
        {"sub/FILE.TXT", "sub/File.txt"},
        {"SUB/FILE.TXT", "sub/File.txt"},
        {"SUB/", "sub/"},
        {"SUB", "sub"},
        {"LOGS/DEEP/BUILD.LOG", "Logs/deep/Build.log"},
        {"logs//Deep/build.LOG", "Logs//deep/Build.log"},
        {"LOGS/./DEEP/../DEEP/BUILD.LOG", "Logs/./deep/../deep/Build.log"},
        {"Two/a", "TWO/a"},  // several directories match: the first in byte order
        {"two/A", "two/a"},
        // From the first missing component on, the name stays as given.
        {"SUB/MISSING/FILE.TXT", "sub/MISSING/FILE.TXT"},
        {"NONE/FILE.TXT", "NONE/FILE.TXT"},
        {"SUB/FILE.TXT/X", "sub/File.txt/X"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat_resolve(path(c.given).c_str()), path(c.found)) << c.given;
}

TEST_F(Files, CreatingFindsTheDirectoriesIgnoringCaseAndKeepsTheNewName) {
    make("sub/Old.txt", "old");
    // Only the directories are folded; the last component is the name of a file to be created and
    // keeps its case.
    EXPECT_EQ(plat_resolve_dir(path("SUB/New.TXT").c_str()), path("sub/New.TXT"));
    EXPECT_EQ(plat_resolve_dir("New.TXT"), "New.TXT");
    for (plat_open_mode mode : {plat_open_mode::write, plat_open_mode::readwrite}) {
        const int h = plat_open(path("SUB/New.TXT").c_str(), mode);
        ASSERT_GE(h, 0);
        EXPECT_EQ(plat_write(h, "new", 3), 3);
        EXPECT_EQ(plat_close(h), 0);
        EXPECT_EQ(slurp("sub/New.TXT"), "new");
        EXPECT_FALSE(fs::exists(dir_ / "SUB"));
        // Removed so that the second mode also starts without the file and has to create it.
        fs::remove(dir_ / "sub/New.TXT");
    }
    // Appending finds the whole name; the existing file gets the bytes.
    const int h = plat_open(path("SUB/OLD.TXT").c_str(), plat_open_mode::append);
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat_write(h, "+", 1), 1);
    EXPECT_EQ(plat_close(h), 0);
    EXPECT_EQ(slurp("sub/Old.txt"), "old+");
    EXPECT_TRUE(plat_exists(path("SUB/OLD.TXT").c_str()));
    EXPECT_EQ(plat_remove(path("SUB/OLD.TXT").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir_ / "sub/Old.txt"));
}

TEST_F(Files, ResolveInTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is put back for the later tests.
    // The checks in between are EXPECTs, which do not leave the function when they fail.
    const fs::path old = fs::current_path();
    fs::current_path(dir_);
    make("Local.P", "x");
    EXPECT_EQ(plat_resolve("LOCAL.P"), "Local.P");
    EXPECT_TRUE(plat_exists("local.p"));
    fs::current_path(old);
}

TEST_F(Files, TheNameAsTypedIsFoundBeforeItsUpperCasedForm) {
    plat_test_reset();
    make("build.log", "typed");
    make("BUILD.LOG", "other");
    make("Only.Log", "x");
    // Typed names are registered as full paths, and a name may be registered without its file:
    // gone.log is never created, only GONE.LOG is.
    plat_given_add(path("build.log").c_str());
    plat_given_add(path("Only.Log").c_str());
    plat_given_add(path("gone.log").c_str());
    make("GONE.LOG", "x");
    // A tool upper-cases the whole name it was given, directories and all.
    auto upper = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        return s;
    };
    // The first case is the telling one: BUILD.LOG exists under exactly the file name asked for,
    // yet the typed build.log is found. "Build.Log" is not the upper-cased form of a typed name,
    // so byte order decides and gives BUILD.LOG.
    struct {
        std::string asked;
        const char* found;
    } cases[] = {
        {upper(path("build.log")), "build.log"},  // the upper-cased form of a typed name
        {path("build.log"), "build.log"},
        {path("Build.Log"), "BUILD.LOG"},         // no typed name: the usual lookup
        {upper(path("Only.Log")), "Only.Log"},
        {upper(path("gone.log")), "GONE.LOG"},    // the typed name does not exist
    };
    for (const auto& c : cases) EXPECT_EQ(plat_resolve(c.asked.c_str()), path(c.found)) << c.asked;

    const int h = plat_open(upper(path("build.log")).c_str(), plat_open_mode::read);
    ASSERT_GE(h, 0);
    // Zero-filled and longer than the 5 bytes of "typed", so the text is terminated for the
    // std::string made from it.
    char buf[8] = {};
    EXPECT_EQ(plat_read(h, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf), "typed");
    plat_close(h);
    EXPECT_TRUE(plat_exists(upper(path("build.log")).c_str()));
    plat_test_reset();  // forgets the typed names
}

TEST_F(Files, ReadOpensFindTheFileCreatesUseTheNameAsGiven) {
    make("Data.Txt", "hello, world\r\n");
    int h = plat_open(path("DATA.TXT").c_str(), plat_open_mode::read);
    ASSERT_GE(h, 0);
    EXPECT_EQ(read_all(h), "hello, world\r\n") << "binary: the CR stays";
    // A read of no bytes succeeds with 0, even with a null buffer.
    EXPECT_EQ(plat_read(h, nullptr, 0), 0);
    EXPECT_EQ(plat_close(h), 0);

    // Unlike append, write does not look for an existing file name in another case, so a second
    // file appears beside Data.Txt.
    h = plat_open(path("DATA.TXT").c_str(), plat_open_mode::write);
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat_write(h, "new", 3), 3);
    EXPECT_EQ(plat_close(h), 0);
    EXPECT_EQ(slurp("DATA.TXT"), "new");
    EXPECT_EQ(slurp("Data.Txt"), "hello, world\r\n") << "the other file is untouched";
}

TEST_F(Files, AppendFindsTheExistingFile) {
    make("Build.Log", "one\n");
    int h = plat_open(path("BUILD.LOG").c_str(), plat_open_mode::append);
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat_write(h, "two\n", 4), 4);
    plat_close(h);
    EXPECT_EQ(slurp("Build.Log"), "one\ntwo\n");
    EXPECT_FALSE(fs::exists(dir_ / "BUILD.LOG"));
    // Absent: created under the name given.
    h = plat_open(path("fresh.log").c_str(), plat_open_mode::append);
    ASSERT_GE(h, 0);
    plat_close(h);
    EXPECT_TRUE(fs::exists(dir_ / "fresh.log"));
}

TEST_F(Files, WriteTruncatesAndReadwriteReadsBack) {
    make("f", "0123456789");
    int h = plat_open(path("f").c_str(), plat_open_mode::readwrite);
    ASSERT_GE(h, 0);
    EXPECT_EQ(plat_write(h, "abcdef", 6), 6);
    EXPECT_EQ(plat_seek(h, 2), 2);
    char buf[8] = {};
    // Six bytes were written and the position is 2, so 4 of the 8 requested come back. Had the old
    // ten bytes not been cut off, this would read "cdef6789".
    EXPECT_EQ(plat_read(h, buf, 8), 4);
    EXPECT_EQ(std::string(buf, 4), "cdef");
    EXPECT_EQ(plat_seek(h, -1), -1);
    EXPECT_EQ(plat_close(h), 0);
    EXPECT_EQ(slurp("f"), "abcdef");
}

TEST_F(Files, NewFilesGetTheUsualPermissions) {
    // The standard library creates files with 0666 less the umask as well.
    std::ofstream(dir_ / "reference").put('x');
    // Comparing with a file made by the same process keeps the check valid under whatever umask
    // the tests run with.
    const int h = plat_open(path("made").c_str(), plat_open_mode::write);
    ASSERT_GE(h, 0);
    plat_close(h);
    EXPECT_EQ(fs::status(dir_ / "made").permissions(), fs::status(dir_ / "reference").permissions());
}

TEST_F(Files, DirectoriesAndMissingFilesDoNotOpen) {
    fs::create_directories(dir_ / "Sub");
    // Linux lets open() succeed on a directory for reading alone, so the read mode needs a refusal
    // of its own in the layer.
    for (auto mode : {plat_open_mode::read, plat_open_mode::write, plat_open_mode::append,
                      plat_open_mode::readwrite})
        EXPECT_EQ(plat_open(path("Sub").c_str(), mode), -1) << static_cast<int>(mode);
    EXPECT_EQ(plat_open(path("sub").c_str(), plat_open_mode::read), -1) << "not through the lookup either";
    EXPECT_EQ(plat_open(path("absent").c_str(), plat_open_mode::read), -1);
    // Missing parent directories are not created.
    EXPECT_EQ(plat_open(path("no/such/dir/f").c_str(), plat_open_mode::write), -1);
    EXPECT_EQ(plat_open(nullptr, plat_open_mode::read), -1);
    char c;
    EXPECT_EQ(plat_read(-1, &c, 1), -1);
    EXPECT_EQ(plat_write(-1, &c, 1), -1);
    EXPECT_EQ(plat_close(-1), -1);
}

TEST_F(Files, ExistsAndRemoveIgnoreCase) {
    make("Old.Obj", "x");
    EXPECT_TRUE(plat_exists(path("OLD.OBJ").c_str()));
    EXPECT_FALSE(plat_exists(path("OLD.EXE").c_str()));
    EXPECT_FALSE(plat_exists(""));
    EXPECT_EQ(plat_remove(path("OLD.OBJ").c_str()), 0);
    EXPECT_FALSE(fs::exists(dir_ / "Old.Obj"));
    EXPECT_EQ(plat_remove(path("OLD.OBJ").c_str()), -1) << "a missing file";
    fs::create_directories(dir_ / "d");
    // The directory is empty on purpose: the C library's remove() would delete it, and plat_remove
    // must not.
    EXPECT_EQ(plat_remove(path("d").c_str()), -1) << "a directory is no file";
    EXPECT_TRUE(fs::exists(dir_ / "d"));
}

TEST_F(Files, WriteToAFullDeviceFails) {
    const int h = plat_open("/dev/full", plat_open_mode::write);
    if (h < 0) GTEST_SKIP() << "no /dev/full";
    // The device opens normally and fails each write for lack of space. The error has to come from
    // plat_write itself, not wait until the close.
    EXPECT_EQ(plat_write(h, "x", 1), -1);
    plat_close(h);
}

TEST(Clock, FixedByTheSeamOrTheLocalTime) {
    plat_test_reset();
    const plat_clock real = plat_now();
    // Years are written in full and months count from 1. The bound also tells the real clock from
    // the 1999 one set below, which the last check relies on after the reset.
    EXPECT_GE(real.year, 2020);
    EXPECT_TRUE(real.month >= 1 && real.month <= 12);
    EXPECT_TRUE(real.day >= 1 && real.day <= 31);
    EXPECT_TRUE(real.hour >= 0 && real.hour <= 23);
    EXPECT_TRUE(real.minute >= 0 && real.minute <= 59);
    plat_test_set_clock(plat_clock{1999, 12, 31, 23, 59});
    const plat_clock c = plat_now();
    EXPECT_EQ(c.year, 1999);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 31);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 59);
    plat_test_reset();
    EXPECT_GE(plat_now().year, 2020);
}

TEST(AllocFault, CountdownFiresOnce) {
    plat_test_reset();
    EXPECT_FALSE(plat_alloc_fault());
    // With 3, the third call from here reports the fault; the calls before and after it do not.
    plat_test_fail_alloc(3);
    EXPECT_FALSE(plat_alloc_fault());
    EXPECT_FALSE(plat_alloc_fault());
    EXPECT_TRUE(plat_alloc_fault());
    EXPECT_FALSE(plat_alloc_fault());
    // Counts one call before the countdown was set and four after it: setting a countdown does not
    // restart the count.
    EXPECT_EQ(plat_test_alloc_calls(), 5);
    plat_test_fail_alloc(1);
    // Zero cancels the pending countdown, which would otherwise make the very next call fail.
    plat_test_fail_alloc(0);
    EXPECT_FALSE(plat_alloc_fault());
    plat_test_reset();
    EXPECT_EQ(plat_test_alloc_calls(), 0);
}

}  // namespace
