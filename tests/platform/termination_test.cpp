// What a run leaves behind when it fails or is ended from outside: the
// pending outputs of the frame and the platform, deleted by the names they
// were created with; termination signals that delete them and still end the
// process by the same signal; a write past the file size limit that fails
// instead of killing; the test whether an output leads to the input; and
// the name as typed found before its upper-cased form.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plat.h"
#include "plat_test.h"
#include "runtime.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

class Outputs : public ::testing::Test {
protected:
    void SetUp() override { plat_test_reset(); }
    void TearDown() override { plat_pending_forget(); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void make(const std::string& name, const std::string& bytes) { test_support::write_file(dir_ / name, bytes); }
    bool there(const std::string& name) const {
        std::error_code ec;
        return fs::exists(fs::symlink_status(dir_ / name, ec));
    }

    // Runs body in a child process and answers how it ended: the exit
    // status, or 128 + the signal that ended it.
    template <class Body>
    int in_child(Body body) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            body();
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WEXITSTATUS(status);
    }

    test_support::scratch_dir scratch_{"termination"};
    fs::path dir_ = scratch_.path();
};

TEST_F(Outputs, CreatedFilesAreDeletedByTheirOwnNamesOnly) {
    make("sub/CUST.DH", "look-alike");
    make("sub/Cust.Di", "look-alike");
    // The directory is found ignoring case; the file is created as named.
    const int h = jmp_outopen(path("SUB/cust.dh").c_str());
    ASSERT_GE(h, 0);
    plat_close(h);
    EXPECT_TRUE(there("sub/cust.dh"));
    plat_pending_add(path("SUB/cust.di").c_str());  // registered, never created
    plat_pending_add(path("sub/cust.da").c_str());
    make("sub/cust.da", "kept");
    jmp_outkeep(path("sub/cust.da").c_str());
    EXPECT_EQ(plat_pending_count(), 2u);

    jmp_outdelete();
    EXPECT_FALSE(there("sub/cust.dh")) << "deleted at the path it was created at";
    EXPECT_TRUE(there("sub/CUST.DH")) << "never a name that matches ignoring case";
    EXPECT_TRUE(there("sub/Cust.Di"));
    EXPECT_TRUE(there("sub/cust.da")) << "a kept output stays";
    EXPECT_EQ(plat_pending_count(), 0u);
}

TEST_F(Outputs, CreationFailsWithoutEnteringAnything) {
    fs::create_directories(dir_ / "adir");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    struct {
        const char* name;
        const char* why;
    } cases[] = {
        {"adir", "a directory"},
        {"no/such/dir/x", "a missing directory"},
        {"fifo", "a FIFO without a reader (never waits for one)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(jmp_outopen(path(c.name).c_str()), -1) << c.why;
        EXPECT_EQ(plat_pending_count(), 0u) << c.why;
    }
    EXPECT_EQ(jmp_outopen(""), -1);
    EXPECT_EQ(jmp_outopen(nullptr), -1);
}

// An output that may be a device or a pipe: entered only when it is a
// regular file, and a FIFO without a reader is waited for (here a child
// opens it for reading a moment later).
TEST_F(Outputs, AFileOutputIsEnteredOnlyWhenItIsARegularFile) {
    const int f = plat_create_file(path("help.hlp").c_str());
    ASSERT_GE(f, 0);
    plat_close(f);
    EXPECT_EQ(plat_pending_count(), 1u) << "a regular file";
    const int d = plat_create_file("/dev/null");
    ASSERT_GE(d, 0);
    EXPECT_EQ(plat_write(d, "x", 1), 1);
    plat_close(d);
    EXPECT_EQ(plat_pending_count(), 1u) << "a device is never entered";

    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::usleep(100000);
        const int r = ::open(path("pipe").c_str(), O_RDONLY);
        char c = 0;
        ::_exit(r >= 0 && ::read(r, &c, 1) == 1 && c == 'y' ? 0 : 1);
    }
    const int p = plat_create_file(path("pipe").c_str());
    ASSERT_GE(p, 0) << "waited for its reader";
    EXPECT_EQ(plat_write(p, "y", 1), 1);
    plat_close(p);
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(plat_pending_count(), 1u) << "a FIFO is never entered";
    EXPECT_EQ(plat_create_file(path("no/such/dir/x").c_str()), -1);
    EXPECT_EQ(plat_create_file(""), -1);

    jmp_outdelete();
    EXPECT_FALSE(there("help.hlp"));
    EXPECT_TRUE(there("pipe"));
}

// An output that exists is emptied as it is created, whichever way it is
// created, and holds exactly what the run writes: also when its old contents
// are longer, when nothing is written, and when the run ends without closing
// it. Another name of the same file sees it empty at once; an empty file
// still gets its modification time.
TEST_F(Outputs, AnExistingOutputIsEmptiedAsItIsCreated) {
    const std::string old(100000, 'o');
    int (*const creators[])(const char*) = {jmp_outopen, plat_create_file};
    for (const auto create : creators) {
        make("out", old);
        int h = create(path("out").c_str());
        ASSERT_GE(h, 0);
        ASSERT_EQ(plat_write(h, "new", 3), 3);
        ASSERT_EQ(plat_close(h), 0);
        EXPECT_EQ(test_support::read_file(dir_ / "out"), "new");

        make("out", old);
        h = create(path("out").c_str());
        ASSERT_GE(h, 0);
        EXPECT_EQ(plat_seek(h, 0), 0);
        ASSERT_EQ(plat_close(h), 0);
        EXPECT_EQ(test_support::read_file(dir_ / "out"), "") << "nothing written";
        plat_pending_forget();
    }

    make("linked", old);
    ASSERT_EQ(::link(path("linked").c_str(), path("other").c_str()), 0);
    make("target", old);
    ASSERT_EQ(::symlink(path("target").c_str(), path("symlink").c_str()), 0);
    for (const char* name : {"linked", "symlink"}) {
        const int h = jmp_outopen(path(name).c_str());
        ASSERT_GE(h, 0);
        EXPECT_EQ(test_support::read_file(dir_ / (std::string(name) == "linked" ? "other" : "target")), "")
            << name << ": its other name sees it empty before anything is written";
        plat_close(h);
    }

    // One file under two output names: what is written through the second
    // name is never lost to the emptying of the first, whichever ends first.
    make("first", old);
    ASSERT_EQ(::symlink(path("first").c_str(), path("second").c_str()), 0);
    const int first = jmp_outopen(path("first").c_str());
    const int second = jmp_outopen(path("second").c_str());
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_EQ(plat_write(second, "kept", 4), 4);
    ::usleep(20000);
    ASSERT_EQ(plat_close(second), 0);
    ASSERT_EQ(plat_close(first), 0);
    EXPECT_EQ(test_support::read_file(dir_ / "first"), "kept");
    plat_pending_forget();

    // A child made while the emptying is under way writes into the file
    // after it: the fork waits for the emptying first.
    make("forked", std::string(4 << 20, 'o'));
    const int parent = jmp_outopen(path("forked").c_str());
    ASSERT_GE(parent, 0);
    EXPECT_EQ(in_child([&] {
                  ::alarm(5);  // a child that waits for a thread it lacks ends here
                  if (plat_write(parent, "child", 5) != 5) ::_exit(2);
              }),
              0);
    ::usleep(20000);
    ASSERT_EQ(plat_close(parent), 0);
    EXPECT_EQ(test_support::read_file(dir_ / "forked"), "child");
    plat_pending_forget();

    make("empty", "");
    make("full", old);
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const char* name : {"empty", "full"}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, path(name).c_str(), times, 0), 0);
        const int h = jmp_outopen(path(name).c_str());
        ASSERT_GE(h, 0);
        plat_close(h);
        struct stat st;
        ASSERT_EQ(::stat(path(name).c_str(), &st), 0);
        EXPECT_GT(st.st_mtim.tv_sec, 1000000000) << name;
        EXPECT_EQ(st.st_size, 0) << name;
    }
    plat_pending_forget();

    make("unclosed", old);
    EXPECT_EQ(in_child([&] {
                  if (jmp_outopen(path("unclosed").c_str()) < 0) ::_exit(2);
                  plat_pending_forget();
                  std::exit(0);
              }),
              0);
    EXPECT_EQ(test_support::read_file(dir_ / "unclosed"), "") << "a run that ends without closing it";
}

TEST_F(Outputs, AbortDeletesWhatTheRunCreated) {
    make("old.da", "from an earlier run");
    const int status = in_child([&] {
        const int a = jmp_outopen(path("new.dh").c_str());
        const int b = jmp_outopen(path("old.da").c_str());
        if (a < 0 || b < 0) ::_exit(3);
        jmp_abort();
    });
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(there("new.dh"));
    EXPECT_FALSE(there("old.da")) << "truncated by the run, so it goes too";
}

// A child that creates two outputs, keeps one, and is then ended by the
// signal while it sleeps (or, for a key wait, while it reads a pipe).
TEST_F(Outputs, TerminationSignalsDeleteThePendingOutputsAndEndByTheSignal) {
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // No core file from SIGQUIT in the scratch directory.
            rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            plat_signal_install();
            const int a = jmp_outopen(path("gone.dh").c_str());
            const int b = jmp_outopen(path("kept.da").c_str());
            if (a < 0 || b < 0) ::_exit(3);
            jmp_outkeep(path("kept.da").c_str());
            const char x = 'x';
            if (::write(ready[1], &x, 1) != 1) ::_exit(4);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char x;
        ASSERT_EQ(::read(ready[0], &x, 1), 1);
        ::close(ready[0]);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_FALSE(there("gone.dh"));
        EXPECT_TRUE(there("kept.da"));
        fs::remove(dir_ / "kept.da");
    }
}

TEST_F(Outputs, AnIgnoredHangupStaysIgnored) {
    const int status = in_child([&] {
        ::signal(SIGHUP, SIG_IGN);  // as nohup starts a tool
        plat_signal_install();
        if (jmp_outopen(path("out.dh").c_str()) < 0) ::_exit(3);
        ::raise(SIGHUP);
        ::_exit(7);
    });
    EXPECT_EQ(status, 7);
    EXPECT_TRUE(there("out.dh"));
}

TEST_F(Outputs, AWritePastTheFileSizeLimitFails) {
    const int status = in_child([&] {
        plat_signal_install();
        rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const int h = jmp_outopen(path("big").c_str());
        if (h < 0) ::_exit(4);
        const std::string block(1000, 'x');
        if (plat_write(h, block.data(), block.size()) != 1000) ::_exit(5);
        // Part of this one fits: still a failure, never a short success.
        if (plat_write(h, block.data(), block.size()) != -1) ::_exit(6);
        if (plat_write(h, block.data(), block.size()) != -1) ::_exit(6);
        ::_exit(0);
    });
    EXPECT_EQ(status, 0) << "128 + " << SIGXFSZ << " is death by SIGXFSZ";
}

TEST_F(Outputs, SameFileSeesThroughLinks) {
    make("cust.d", "definition");
    make("copy.d", "definition");
    make("sub/x", "");
    ASSERT_EQ(::symlink("cust.d", path("sym.di").c_str()), 0);
    ASSERT_EQ(::symlink("sym.di", path("sym2.di").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", path("dangling.di").c_str()), 0);
    ASSERT_EQ(::link(path("cust.d").c_str(), path("hard.dh").c_str()), 0);
    ASSERT_EQ(::symlink("../cust.d", path("sub/up.dx").c_str()), 0);
    struct {
        const char* output;
        const char* input;
        bool same;
    } cases[] = {
        {"cust.d", "cust.d", true},
        {"sym.di", "cust.d", true},      // symbolic link
        {"sym2.di", "cust.d", true},     // a link to a link
        {"hard.dh", "cust.d", true},     // hard link
        {"SUB/up.dx", "cust.d", true},   // the output's directory found ignoring case
        {"sym.di", "CUST.D", true},      // the input found ignoring case
        {"copy.d", "cust.d", false},     // the same bytes are not the same file
        {"new.dh", "cust.d", false},     // not there yet
        {"dangling.di", "cust.d", false},
        {"sym.di", "missing.d", false},
    };
    // The input as a tool has it: open, found as an existing name.
    auto same = [&](const char* output, const char* input) {
        const int h = plat_open(path(input).c_str(), plat_open_mode::read);
        const bool r = plat_samefile(h, output == nullptr ? nullptr : path(output).c_str());
        if (h >= 0) plat_close(h);
        return r;
    };
    for (const auto& c : cases) EXPECT_EQ(same(c.output, c.input), c.same) << c.output << " / " << c.input;
    EXPECT_FALSE(same(nullptr, "cust.d"));
}

TEST_F(Outputs, TheNameAsTypedIsFoundBeforeItsUpperCasedForm) {
    make("build.log", "typed");
    make("BUILD.LOG", "other");
    make("Only.Log", "x");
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
    char buf[8] = {};
    EXPECT_EQ(plat_read(h, buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf), "typed");
    plat_close(h);
    EXPECT_TRUE(plat_exists(upper(path("build.log")).c_str()));
}

}  // namespace
