// The outputs of a run (out.h): what a run leaves behind when it succeeds,
// fails or is ended from outside: outputs written to temporaries and
// committed under their names in one step, abandoned runs that delete the
// temporaries and then the names, links that stay while their targets are
// replaced, devices and FIFOs written in place and never deleted, refusals
// before anything is made, termination signals (SIGKILL included) that never
// leave a part of a file under an output's name, tracked names and a child's
// process group; and a write past the file size limit that fails instead of
// killing.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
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
#include "runtime_hooks.h"
#include "append_only.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t nobody = 65534;

class Outputs : public ::testing::Test {
protected:
    void SetUp() override {
        plat_test_reset();
        // Searchable by another user, for the cases that run as one.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    void TearDown() override { plat_test_reset(); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void make(const std::string& name, const std::string& bytes) { test_support::write_file(dir_ / name, bytes); }
    std::string read(const std::string& name) const { return test_support::read_file(dir_ / name); }
    bool there(const std::string& name) const {
        std::error_code ec;
        return fs::exists(fs::symlink_status(dir_ / name, ec));
    }
    // Every entry of the directory (recursively), links included.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_))
            names.insert(fs::relative(e.path(), dir_).string());
        return names;
    }
    int create(const std::string& name) { return out_create(path(name).c_str()); }
    bool put(int out, const std::string& text) { return out_write(out, text.data(), text.size()); }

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

TEST_F(Outputs, AnOutputTakesItsNameOnlyWhenTheRunIsCommitted) {
    make("old.da", "from an earlier run");
    ::chmod(path("old.da").c_str(), 0640);
    const int a = create("new.dh");
    const int b = create("old.da");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(put(a, "head"));
    char* room = out_extend(a, 3);  // filled in place
    ASSERT_NE(room, nullptr);
    std::memcpy(room, "er\n", 3);
    EXPECT_EQ(out_extend(a, 65537), nullptr) << "more than a block";
    ASSERT_TRUE(put(b, std::string(200000, 'b')));  // more than one block
    EXPECT_FALSE(there("new.dh")) << "no name before the commit";
    EXPECT_EQ(read("old.da"), "from an earlier run") << "the old text stays whole until the commit";
    EXPECT_EQ(out_listed(), 2u);

    ASSERT_TRUE(out_commit());
    EXPECT_EQ(out_listed(), 0u);
    EXPECT_EQ(read("new.dh"), "header\n");
    EXPECT_EQ(read("old.da"), std::string(200000, 'b'));
    struct stat st;
    ASSERT_EQ(::stat(path("old.da").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a regenerated file keeps its permissions";
    EXPECT_EQ(entries(), (std::set<std::string>{"new.dh", "old.da"})) << "no temporary left";

    // A run that writes nothing still replaces the old text.
    const int c = create("old.da");
    ASSERT_GE(c, 0);
    ASSERT_TRUE(out_commit());
    EXPECT_EQ(read("old.da"), "");
}

TEST_F(Outputs, AbandoningDeletesTheTemporariesThenTheNamesAndTheTrackedNames) {
    make("sub/CUST.DH", "look-alike");
    make("sub/cust.da", "old");
    make("sub/cust.obj", "made by a child");
    // The directory is found ignoring case; the file is made as named.
    const int a = out_create(path("SUB/cust.dh").c_str());
    const int b = out_create(path("SUB/cust.da").c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(put(a, "half"));
    out_track(path("SUB/cust.obj").c_str());
    out_track(path("sub/cust.exe").c_str());  // never made
    out_track(path("sub/kept.obj").c_str());
    out_untrack(path("sub/kept.obj").c_str());
    make("sub/kept.obj", "untracked");

    out_abandon();
    EXPECT_EQ(out_listed(), 0u);
    EXPECT_EQ(entries(), (std::set<std::string>{"sub", "sub/CUST.DH", "sub/kept.obj"}))
        << "never a name that matches ignoring case, never an untracked one";
}

TEST_F(Outputs, ASymbolicLinkStaysAndItsTargetIsReplaced) {
    make("elsewhere/real.di", "old text");
    ASSERT_EQ(::symlink("elsewhere/real.di", path("cust.di").c_str()), 0);
    ASSERT_EQ(::symlink("elsewhere/none.dh", path("cust.dh").c_str()), 0);  // dangling
    int di = create("cust.di");
    int dh = create("cust.dh");
    ASSERT_GE(di, 0);
    ASSERT_GE(dh, 0);
    ASSERT_TRUE(put(di, "new text"));
    ASSERT_TRUE(put(dh, "made"));
    ASSERT_TRUE(out_commit());
    EXPECT_TRUE(fs::is_symlink(dir_ / "cust.di"));
    EXPECT_EQ(read("elsewhere/real.di"), "new text");
    EXPECT_TRUE(fs::is_symlink(dir_ / "cust.dh"));
    EXPECT_EQ(read("elsewhere/none.dh"), "made") << "made through the dangling link";

    // A failed run deletes the link as a name; its target keeps its text.
    fs::remove(dir_ / "elsewhere/none.dh");
    di = create("cust.di");
    dh = create("cust.dh");
    ASSERT_GE(di, 0);
    ASSERT_GE(dh, 0);
    ASSERT_TRUE(put(di, "partial"));
    out_abandon();
    EXPECT_EQ(entries(), (std::set<std::string>{"elsewhere", "elsewhere/real.di"}));
    EXPECT_EQ(read("elsewhere/real.di"), "new text");
}

TEST_F(Outputs, ADeviceOrAFifoIsWrittenInPlaceAndNeverDeleted) {
    const int d = out_create("/dev/null");
    ASSERT_GE(d, 0);
    ASSERT_TRUE(put(d, "x"));
    ASSERT_EQ(::symlink("/dev/null", path("null.hlp").c_str()), 0);
    EXPECT_EQ(create("null.hlp"), -1) << "the same device twice";
    out_abandon();
    EXPECT_TRUE(fs::exists("/dev/null"));
    EXPECT_TRUE(there("null.hlp")) << "no output, so not deleted";
    ASSERT_GE(create("null.hlp"), 0);
    out_abandon();
    EXPECT_TRUE(fs::exists("/dev/null"));
    EXPECT_TRUE(there("null.hlp")) << "nor is a link to a device, which is written in place";

    // A FIFO waits for its reader, here a child that opens it a moment later.
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    const pid_t reader = ::fork();
    if (reader == 0) {
        ::usleep(100000);
        const int r = ::open(path("pipe").c_str(), O_RDONLY);
        char c[4] = {};
        ::_exit(r >= 0 && ::read(r, c, 3) == 3 && std::string(c) == "yes" ? 0 : 1);
    }
    const int p = create("pipe");
    ASSERT_GE(p, 0) << "waited for its reader";
    ASSERT_TRUE(put(p, "yes"));
    ASSERT_TRUE(out_commit());
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe")) << "written in place, not replaced";

    const pid_t late = ::fork();
    if (late == 0) {
        const int r = ::open(path("pipe").c_str(), O_RDONLY);
        char c;
        while (r >= 0 && ::read(r, &c, 1) > 0) {
        }
        ::_exit(0);
    }
    ASSERT_GE(create("pipe"), 0);
    out_abandon();
    ::waitpid(late, &status, 0);
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe")) << "a failed run never deletes a FIFO";
}

TEST_F(Outputs, ANameThatCannotBeAnOutputIsRefusedBeforeAnythingIsMade) {
    make("cust.d", "definition");
    make("cust.da", "old");
    fs::create_directories(dir_ / "adir");
    ASSERT_EQ(::symlink("cust.d", path("sym.di").c_str()), 0);
    ASSERT_EQ(::symlink("sym.di", path("sym2.di").c_str()), 0);
    ASSERT_EQ(::link(path("cust.d").c_str(), path("hard.dh").c_str()), 0);
    make("sub/x", "");
    ASSERT_EQ(::symlink("../cust.d", path("sub/up.dx").c_str()), 0);
    ASSERT_EQ(::symlink("cust.da", path("cust.dx").c_str()), 0);
    ASSERT_EQ(::symlink("later.dh", path("one.dh").c_str()), 0);
    ASSERT_EQ(::symlink("later.dh", path("two.dh").c_str()), 0);
    const int input = plat_open(path("CUST.D").c_str(), plat_open_mode::read);
    ASSERT_GE(input, 0);
    out_input(input);
    ASSERT_GE(create("cust.da"), 0);
    ASSERT_GE(create("one.dh"), 0);
    const std::set<std::string> before = entries();
    struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"adir", "a directory"},
        {"no/such/dir/x", "a missing directory"},
        {"cust.d", "the input"},
        {"sym.di", "a symbolic link to the input"},
        {"sym2.di", "a link to a link to the input"},
        {"hard.dh", "a hard link to the input"},
        {"SUB/up.dx", "a link to the input, its directory found ignoring case"},
        {"cust.dx", "a link to an earlier output"},
        {"two.dh", "a dangling link to where an earlier output goes"},
        {"", "no name"},
    };
    for (const auto& c : cases) {
        const int r = c.name.empty() ? out_create("") : create(c.name);
        EXPECT_EQ(r, -1) << c.why;
    }
    EXPECT_EQ(out_create(nullptr), -1);
    EXPECT_EQ(out_listed(), 2u) << "nothing listed for a refused name";
    EXPECT_EQ(entries(), before) << "nothing made";
    EXPECT_EQ(read("cust.d"), "definition");

    // Names that only look like the input or an earlier output are outputs.
    make("copy.d", "definition");
    ASSERT_EQ(::symlink("nowhere.di", path("dangling.di").c_str()), 0);
    for (const char* name : {"copy.d", "dangling.di", "cust.dh", "SUB/x"})
        EXPECT_GE(create(name), 0) << name;
    plat_close(input);
    out_abandon();
}

// As another user (root runs the child as nobody): an existing file that
// may not be written, a directory that may not be written in, a sticky
// directory whose file belongs to someone else.
TEST_F(Outputs, AnOutputTheUserMayNotReplaceIsRefused) {
    const bool root = ::geteuid() == 0;
    make("ro/cust.dh", "old");
    ::chmod(path("ro/cust.dh").c_str(), 0666);
    ::chmod(path("ro").c_str(), 0555);
    make("mode/cust.dh", "old");
    ::chmod(path("mode/cust.dh").c_str(), 0444);
    ::chmod(path("mode").c_str(), 0777);
    make("sticky/cust.dh", "old");
    ::chmod(path("sticky/cust.dh").c_str(), 0666);
    ::chmod(path("sticky").c_str(), 01777);
    struct {
        const char* name;
        bool needs_root;  // the case needs a file of another user
    } cases[] = {{"ro/cust.dh", false}, {"ro/new.dh", false}, {"mode/cust.dh", false}, {"sticky/cust.dh", true}};
    for (const auto& c : cases) {
        if (c.needs_root && !root) continue;
        EXPECT_EQ(in_child([&] {
                      if (root && ::setuid(nobody) != 0) ::_exit(9);
                      plat_test_reset();
                      ::_exit(out_create(path(c.name).c_str()) == -1 ? 0 : 1);
                  }),
                  0)
            << c.name;
    }
    ::chmod(path("ro").c_str(), 0755);
    EXPECT_EQ(read("ro/cust.dh"), "old");
    EXPECT_EQ(read("sticky/cust.dh"), "old");
}

TEST_F(Outputs, ARunThatEndsWithoutCommittingLeavesTheOldText) {
    make("old.dh", "old text");
    EXPECT_EQ(in_child([&] {
                  plat_test_named_temporaries(true);  // a temporary with a name, too
                  const int a = create("old.dh");
                  if (a < 0 || !put(a, "new") || create("new.da") < 0) ::_exit(3);
                  std::exit(0);
              }),
              0);
    EXPECT_EQ(entries(), std::set<std::string>{"old.dh"}) << "no temporary left";
    EXPECT_EQ(read("old.dh"), "old text");
}

TEST_F(Outputs, AbortAbandonsTheRun) {
    make("old.da", "from an earlier run");
    const int status = in_child([&] {
        const int a = create("new.dh");
        const int b = create("old.da");
        if (a < 0 || b < 0 || !put(a, "part")) ::_exit(3);
        jmp_abort();
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(entries(), std::set<std::string>{}) << "the temporaries, then the old outputs, go";
}

// A child that makes outputs over old ones and commits some of them, tracks
// a name, has a child of its own in another process group, and is then
// ended by the signal while it sleeps.
TEST_F(Outputs, TerminationSignalsDeleteWhatAFailedRunMustNotLeaveAndEndByTheSignal) {
    for (const int sig : {SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        make("gone.dh", "old");
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            // No core file from SIGQUIT in the scratch directory.
            rlimit no_core{0, 0};
            ::setrlimit(RLIMIT_CORE, &no_core);
            plat_signal_install();
            const int kept = create("kept.da");
            if (kept < 0 || !put(kept, "kept") || !out_commit()) ::_exit(3);
            const int a = create("gone.dh");
            const int b = create("new.di");
            if (a < 0 || b < 0 || !put(a, "part")) ::_exit(3);
            make("made.obj", "by a child");
            out_track(path("made.obj").c_str());
            const pid_t grandchild = ::fork();
            if (grandchild == 0) {
                ::setpgid(0, 0);
                for (;;) ::pause();
            }
            ::setpgid(grandchild, grandchild);
            plat_child_group(grandchild);
            if (::write(ready[1], &grandchild, sizeof grandchild) != sizeof grandchild) ::_exit(4);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        pid_t grandchild = 0;
        ASSERT_EQ(::read(ready[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
        ::close(ready[0]);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(entries(), std::set<std::string>{"kept.da"});
        EXPECT_EQ(read("kept.da"), "kept");
        // Its group was ended with SIGKILL: gone, or dead and not yet reaped.
        auto ended = [](pid_t p) {
            const std::string stat = test_support::read_file("/proc/" + std::to_string(p) + "/stat");
            const std::size_t paren = stat.rfind(')');
            return stat.empty() || (paren != std::string::npos && stat.compare(paren, 3, ") Z") == 0);
        };
        bool gone = false;
        for (int i = 0; i < 500 && !gone; ++i) {
            gone = ended(grandchild);
            if (!gone) ::usleep(2000);
        }
        EXPECT_TRUE(gone) << "the child's process group outlived the run";
        fs::remove(dir_ / "kept.da");
    }
}

// Where a temporary has a name (a file system without unnamed files), it is
// hidden beside its target, renamed at the commit, deleted when the run is
// abandoned or ended by a termination signal.
TEST_F(Outputs, HiddenTemporariesAreRenamedOrDeleted) {
    plat_test_named_temporaries(true);
    auto hidden = [&] {
        int n = 0;
        for (const std::string& e : entries()) n += e.rfind(".pctools-", 0) == 0 ? 1 : 0;
        return n;
    };
    int h = create("out.dh");
    ASSERT_GE(h, 0);
    ASSERT_TRUE(put(h, "text"));
    EXPECT_EQ(hidden(), 1);
    ASSERT_TRUE(out_commit());
    EXPECT_EQ(entries(), std::set<std::string>{"out.dh"});
    EXPECT_EQ(read("out.dh"), "text");

    h = create("out.dh");
    ASSERT_GE(h, 0);
    EXPECT_EQ(hidden(), 1);
    out_abandon();
    EXPECT_EQ(entries(), std::set<std::string>{});

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        plat_signal_install();
        if (create("out.dh") < 0 || ::write(ready[1], "x", 1) != 1) ::_exit(3);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char x;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(hidden(), 1);
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(entries(), std::set<std::string>{});
}

// Even SIGKILL, which nothing can catch, leaves every name as it was: old
// outputs whole, no new name, no temporary.
TEST_F(Outputs, SigkillLeavesEveryNameAsItWas) {
    make("old.dh", "old text");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        const int a = create("old.dh");
        const int b = create("new.da");
        if (a < 0 || b < 0 || !put(a, std::string(300000, 'a'))) ::_exit(3);
        if (::write(ready[1], "x", 1) != 1) ::_exit(4);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char x;
    ASSERT_EQ(::read(ready[0], &x, 1), 1);
    ::close(ready[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(entries(), std::set<std::string>{"old.dh"});
    EXPECT_EQ(read("old.dh"), "old text");
}

TEST_F(Outputs, AnIgnoredHangupStaysIgnored) {
    const int status = in_child([&] {
        ::signal(SIGHUP, SIG_IGN);  // as nohup starts a tool
        plat_signal_install();
        if (create("out.dh") < 0) ::_exit(3);
        ::raise(SIGHUP);
        ::_exit(out_commit() ? 7 : 8);
    });
    EXPECT_EQ(status, 7);
    EXPECT_TRUE(there("out.dh"));
}

TEST_F(Outputs, AWritePastTheFileSizeLimitFails) {
    const int status = in_child([&] {
        plat_signal_install();
        rlimit limit{1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        const int h = create("big");
        if (h < 0) ::_exit(4);
        if (!put(h, std::string(2000, 'x'))) ::_exit(5);
        // The block goes out at the commit: part of it fits, still a failure.
        if (out_commit()) ::_exit(6);
        if (put(h, "x") || out_extend(h, 1) != nullptr) ::_exit(7);
        out_abandon();
        ::_exit(there("big") ? 8 : 0);
    });
    EXPECT_EQ(status, 0) << "128 + " << SIGXFSZ << " is death by SIGXFSZ";
}

// The caller's open files, reached through /proc's descriptor links (as
// /dev/stdout is), are written where they are: a pipe gets the text, a file
// is truncated and written, and neither the file nor a link to it is ever
// deleted, also when the run fails.
TEST_F(Outputs, ACallersOpenFileIsWrittenInPlaceAndNeverDeleted) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    make("log.txt", "the caller's old text");
    const int file = ::open(path("log.txt").c_str(), O_WRONLY);
    ASSERT_GE(file, 0);
    const std::string to_pipe = "/proc/self/fd/" + std::to_string(pipe_fds[1]);
    const std::string to_file = "/dev/fd/" + std::to_string(file);
    ASSERT_EQ(::symlink(to_pipe.c_str(), path("out.hlp").c_str()), 0);

    const int p = out_create(to_pipe.c_str());
    const int f = out_create(to_file.c_str());
    ASSERT_GE(p, 0) << std::strerror(errno);
    ASSERT_GE(f, 0) << std::strerror(errno);
    EXPECT_EQ(create("out.hlp"), -1) << "the same pipe twice";
    ASSERT_TRUE(put(p, "through the pipe"));
    ASSERT_TRUE(put(f, "new"));
    ASSERT_TRUE(out_commit());
    ::close(pipe_fds[1]);
    char got[64] = {};
    EXPECT_EQ(::read(pipe_fds[0], got, sizeof got - 1), 16);
    EXPECT_EQ(std::string(got), "through the pipe");
    ::close(pipe_fds[0]);
    EXPECT_EQ(read("log.txt"), "new");

    // A failed run: the file keeps what the run wrote, the link stays.
    ASSERT_GE(out_create(to_file.c_str()), 0);
    ASSERT_TRUE(put(out_create(path("new.dh").c_str()), "x"));
    out_abandon();
    EXPECT_EQ(entries(), (std::set<std::string>{"log.txt", "out.hlp"}));
    EXPECT_EQ(read("log.txt"), "");
    ::close(file);

    // A descriptor that is not open is no output.
    EXPECT_EQ(out_create("/proc/self/fd/987"), -1);
}

// A link is followed as the kernel's protected_symlinks rule lets it be,
// whatever that setting is: in a sticky directory that others may write,
// only a link of the user's own or of the directory's owner. A link that
// may not be followed refuses the output (EACCES) and changes nothing.
TEST_F(Outputs, ALinkIsFollowedOnlyWhereTheKernelWouldFollowIt) {
    const bool root = ::geteuid() == 0;
    make("victim/secret", "secret");
    fs::create_directories(dir_ / "victim/sub");
    struct {
        const char* dir;
        mode_t mode;
        bool dir_nobodys;    // the directory belongs to another user
        bool link_nobodys;   // so does the link
        const char* name;    // the output, through the link "in"
        bool followed;
    } cases[] = {
        {"shared", 01777, false, true, "in", false},      // someone else's link in /tmp
        {"shared2", 01777, false, true, "in/secret", false},  // also a link to a directory
        {"mine", 01777, false, false, "in", true},        // the user's own link
        {"owners", 01777, true, true, "in", true},        // the directory owner's
        {"notsticky", 0777, false, true, "in", true},     // anyone may replace it anyway
        {"groupwrite", 01775, false, true, "in", true},   // sticky, others may not write
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const bool other = c.dir_nobodys || c.link_nobodys;
        if (other && !root) {
            std::printf("skipped: %s needs a link of another user (run as root)\n", c.dir);
            continue;
        }
        fs::create_directories(dir_ / c.dir);
        const std::string link = path(std::string(c.dir) + "/in");
        const std::string to = std::string(c.name) == "in" ? path("victim/secret") : path("victim");
        ASSERT_EQ(::symlink(to.c_str(), link.c_str()), 0);
        if (c.link_nobodys) {
            ASSERT_EQ(::lchown(link.c_str(), nobody, nobody), 0);
        }
        if (c.dir_nobodys) {
            ASSERT_EQ(::chown(path(c.dir).c_str(), nobody, nobody), 0);
        }
        ::chmod(path(c.dir).c_str(), c.mode);
        const std::string name = path(std::string(c.dir) + "/" + c.name);
        errno = 0;
        const int o = out_create(name.c_str());
        if (!c.followed) {
            EXPECT_EQ(o, -1);
            EXPECT_EQ(errno, EACCES);
            continue;
        }
        ASSERT_GE(o, 0) << std::strerror(errno);
        ASSERT_TRUE(put(o, "replaced"));
        ASSERT_TRUE(out_commit());
        EXPECT_EQ(read("victim/secret"), "replaced");
        EXPECT_TRUE(fs::is_symlink(link)) << "the link stays";
        make("victim/secret", "secret");
    }
    EXPECT_EQ(read("victim/secret"), "secret");
    EXPECT_EQ(out_listed(), 0u);
}

// A run killed where nothing can clean up (SIGKILL, or a signal the tools
// do not catch) may leave its temporary; the next run of the same output
// deletes it before it writes, and never one that a living run holds.
TEST_F(Outputs, TheNextRunDeletesTheTemporariesOfAKilledRun) {
    plat_test_named_temporaries(true);  // a temporary with a name from the start
    make("out.dh", "old text");
    auto temporaries = [&] {
        std::set<std::string> t;
        for (const std::string& e : entries())
            if (e.rfind(".pctools-", 0) == 0) t.insert(e);
        return t;
    };
    // Starts a run that makes out.dh and waits; its pid.
    auto start = [&] {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ready[0]);
            const int a = create("out.dh");
            if (a < 0 || !put(a, std::string(100000, 'a')) || ::write(ready[1], "x", 1) != 1) ::_exit(3);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char x;
        EXPECT_EQ(::read(ready[0], &x, 1), 1);
        ::close(ready[0]);
        return pid;
    };
    for (const int sig : {SIGKILL, SIGUSR1}) {
        SCOPED_TRACE(strsignal(sig));
        const pid_t killed = start();
        ::kill(killed, sig);
        ::waitpid(killed, nullptr, 0);
        ASSERT_EQ(temporaries().size(), 1u) << "the killed run left its temporary";
        const pid_t living = start();
        EXPECT_EQ(temporaries().size(), 1u) << "the stale one went, the living run's came";
        const int o = create("out.dh");
        ASSERT_GE(o, 0);
        ASSERT_TRUE(put(o, "new text"));
        EXPECT_EQ(temporaries().size(), 2u) << "the living run's temporary stays";
        ASSERT_TRUE(out_commit());
        EXPECT_EQ(read("out.dh"), "new text");
        ::kill(living, SIGKILL);
        ::waitpid(living, nullptr, 0);
        ASSERT_GE(create("out.dh"), 0);
        ASSERT_TRUE(out_commit());
        EXPECT_EQ(entries(), std::set<std::string>{"out.dh"});
    }
}

// Temporaries have short names of a fixed length, so that an output may
// have the longest name a directory holds.
TEST_F(Outputs, AnOutputNameOfTheLongestLengthWorks) {
    const std::string longest(255, 'n');
    for (const bool named : {false, true}) {
        plat_test_named_temporaries(named);
        const int o = create(longest);
        ASSERT_GE(o, 0) << std::strerror(errno);
        ASSERT_TRUE(put(o, named ? "named" : "unnamed"));
        ASSERT_TRUE(out_commit());
        EXPECT_EQ(entries(), std::set<std::string>{longest});
        EXPECT_EQ(read(longest), named ? "named" : "unnamed");
    }
    EXPECT_EQ(create(longest + "x"), -1) << "a name too long for any directory";
}

// In an append-only directory a temporary, once named, could never go
// again: such a directory is refused before anything is made (EPERM).
TEST_F(Outputs, AnAppendOnlyDirectoryIsRefusedBeforeAnythingIsMade) {
    fs::create_directories(dir_ / "log");
    make("log/old.dh", "old");
    test_support::append_only_dir log(path("log"));
    if (!log.skip_reason().empty()) GTEST_SKIP() << log.skip_reason();
    errno = 0;
    EXPECT_EQ(create("log/new.dh"), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(create("log/old.dh"), -1);
    log.lift();
    EXPECT_EQ(entries(), (std::set<std::string>{"log", "log/old.dh"}));
    EXPECT_EQ(read("log/old.dh"), "old");
}

}  // namespace
