// Whole runs of recgen and topicgen against the places where a failed run
// used to leave half-written outputs, fail for no good reason or turn on its
// user: an interrupt while the run cleans up, directories where an output
// can be written but not replaced or deleted, an old output under a read
// lease, the report of a run out of memory, /dev/stdout as an output, a
// link another user planted, the longest output names and an append-only
// directory.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "append_only.h"
#include "run_tool.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

constexpr int run_seconds = 20;
constexpr int nobody = 65534;

const std::string banner =
    "RECGEN V1.1(106) - DDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
// A definition that fails at its fifth line, after the outputs are made.
const std::string failing = "name typ=st20\nindexes\nbyname\nkeys\nname index=nosuch fld=name\ncode\n";
const std::string failing_report = banner +
                                   "? No index by that name\n"
                                   "  in line 5:\n"
                                   " <name index=nosuch fld=name>\n"
                                   "Push any key to continue: \n";
const std::string good = "name typ=st20\nindexes\nbyname\nkeys\nname index=byname fld=name\ncode\n";

using test_support::read_file;
using test_support::write_file;

std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] = e.is_directory() ? "<dir>" : read_file(e.path());
    return files;
}

std::vector<std::string> environment() { return {"LC_ALL=C", "TZ=UTC", "PATH=/usr/bin:/bin"}; }

// A work directory of its own, reachable by another user.
class Outputs : public ::testing::Test {
protected:
    void SetUp() override {
        fs::permissions(scratch_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::create_directories(work_);
    }
    void TearDown() override {
        // Give back whatever a case took away, so the scratch can go.
        for (const auto& e : fs::recursive_directory_iterator(scratch_.path()))
            if (e.is_directory()) ::chmod(e.path().c_str(), 0755);
        ::chmod(work_.c_str(), 0755);
    }

    test_support::tool_spec recgen() const {
        test_support::tool_spec spec;
        spec.argv = {std::string(TOOL_DIR) + "/recgen", "cust"};
        spec.env = environment();
        spec.dir = work_.string();
        spec.out = (scratch_.path() / "stdout").string();
        spec.err = (scratch_.path() / "stderr").string();
        return spec;
    }
    std::string transcript() const { return read_file(scratch_.path() / "stderr"); }

    test_support::scratch_dir scratch_{"outputs"};
    fs::path work_ = scratch_.path() / "work";
};

// What a system call the process sleeps in is: its number and first
// argument, as /proc tells them ("1 0x2 ..." is a write to descriptor 2).
std::string syscall_of(pid_t pid) {
    return read_file("/proc/" + std::to_string(pid) + "/syscall");
}

// The report of a run that fails before it reads a line goes to a stderr
// pipe that is nearly full, so the run blocks in its last write, after the
// break key's action was put back: an interrupt there ends it. Nothing of
// its outputs may be left, the old one included.
TEST_F(Outputs, AnInterruptDuringTheCleanupLeavesNoOutput) {
    if (syscall_of(::getpid()).empty()) GTEST_SKIP() << "/proc does not tell where a process waits";
    write_file(work_ / "cust.d", good);
    write_file(work_ / "cust.dh", "from an earlier run\n");
    fs::create_directories(work_ / "cust.di");  // the fourth output cannot be made
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const int size = ::fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
    ASSERT_GT(size, 0);
    const std::string fill(static_cast<std::size_t>(size) - 8, 'x');
    ASSERT_EQ(::write(pipe_fds[1], fill.data(), fill.size()), static_cast<ssize_t>(fill.size()));

    test_support::tool_spec spec = recgen();
    spec.err = "/proc/self/fd/" + std::to_string(pipe_fds[1]);
    const pid_t pid = test_support::tool_start(spec);
    ASSERT_GT(pid, 0);
    ::close(pipe_fds[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run_seconds);
    while (syscall_of(pid).rfind("1 0x2 ", 0) != 0) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never blocked writing its report";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::kill(pid, SIGINT);
    std::string shown;
    const test_support::tool_result r = test_support::tool_wait(pid, run_seconds, [&] {
        char buf[4096];
        const int flags = ::fcntl(pipe_fds[0], F_GETFL);
        ::fcntl(pipe_fds[0], F_SETFL, flags | O_NONBLOCK);
        const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
        if (n > 0) shown.append(buf, static_cast<std::size_t>(n));
    });
    ::close(pipe_fds[0]);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.signal == SIGINT || (r.exited && r.status == 1)) << "status " << r.status << ", signal " << r.signal;
    EXPECT_EQ(tree(work_), (std::map<std::string, std::string>{{"cust.d", good}, {"cust.di", "<dir>"}}));
}

// A directory where an output could be written in place but not replaced
// or deleted: the output is refused with its opening message before
// anything is written, and the old file keeps its text.
TEST_F(Outputs, AnOutputThatCannotBeReplacedIsRefusedAndKeepsItsText) {
    const bool root = ::geteuid() == 0;
    struct {
        const char* name;
        mode_t dir_mode;
        bool needs_root;  // needs a file of another user
    } cases[] = {{"read-only directory", 0555, false}, {"sticky directory", 01777, true}};
    // Root runs the tool as nobody, who may not reach the build tree.
    std::string tool;
    if (root) {
        std::string why;
        tool = test_support::tool_copy_for(std::string(TOOL_DIR) + "/recgen", (scratch_.path() / "bin").string(),
                                           nobody, &why);
        if (tool.empty()) GTEST_SKIP() << why;
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_root && !root) {
            std::printf("skipped: %s needs a file of another user (run as root)\n", c.name);
            continue;
        }
        ::chmod(work_.c_str(), 0755);
        fs::remove_all(work_);
        fs::create_directories(work_);
        write_file(work_ / "cust.d", failing);
        write_file(work_ / "cust.dh", "from an earlier run\n");
        ::chmod((work_ / "cust.dh").c_str(), 0666);  // writable by anyone
        ::chmod(work_.c_str(), c.dir_mode);
        const std::map<std::string, std::string> before = tree(work_);
        test_support::tool_spec spec = recgen();
        if (root) {
            spec.argv[0] = tool;
            spec.uid = nobody;
        }
        const test_support::tool_result r = test_support::run_tool(spec, run_seconds);
        EXPECT_TRUE(r.exited && r.status == 1) << "status " << r.status << ", signal " << r.signal;
        EXPECT_EQ(transcript(), banner + "? Error opening output header file\n");
        EXPECT_EQ(tree(work_), before);
    }
}

// An old output under a read lease (as a directory exported to other
// machines has them): replacing it needs no open of the old file, so the
// run goes through at once and never waits for the lease to be broken.
TEST_F(Outputs, AnOldOutputUnderAReadLeaseIsReplacedAtOnce) {
    write_file(work_ / "cust.d", good);
    write_file(work_ / "cust.dh", "from an earlier run\n");
    const int held = ::open((work_ / "cust.dh").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // A break of the lease is told to its holder by SIGIO.
    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGIO, &ignore, &saved);
    if (::fcntl(held, F_SETLEASE, F_RDLCK) != 0) {
        ::close(held);
        ::sigaction(SIGIO, &saved, nullptr);
        GTEST_SKIP() << "no leases here: " << std::strerror(errno);
    }
    const auto t0 = std::chrono::steady_clock::now();
    const test_support::tool_result r = test_support::run_tool(recgen(), run_seconds);
    const auto took = std::chrono::steady_clock::now() - t0;
    ::fcntl(held, F_SETLEASE, F_UNLCK);
    ::close(held);
    ::sigaction(SIGIO, &saved, nullptr);
    EXPECT_TRUE(r.exited && r.status == 0) << transcript();
    EXPECT_EQ(transcript(), banner);
    EXPECT_LT(took, std::chrono::seconds(5)) << "waited for the lease";
    EXPECT_NE(read_file(work_ / "cust.dh"), "from an earlier run\n");
    EXPECT_EQ(tree(work_).size(), 5u);
}

// Out of memory under an address space limit: the report is reached and
// complete, and no output is left. (The sanitizers reserve more address
// space than any limit leaves.)
TEST_F(Outputs, TheOutOfMemoryReportIsReachedUnderAnAddressSpaceLimit) {
#ifdef OUTPUTS_NO_ADDRESS_LIMIT
    GTEST_SKIP() << "a sanitizer build";
#endif
    std::string d = "prefix=big\nfile=\"BIG.DAT\"\n";
    for (int i = 0; i < 6000; ++i) d += "f" + std::to_string(100000 + i) + " typ=st4\n";
    d += "indexes\nix file=\"IX.IDX\"\nkeys\n";
    for (int i = 0; i < 400000; ++i)
        d += "k" + std::to_string(1000000 + i) + " index=ix fld=f" + std::to_string(100000 + i % 6000) + " fld=f" +
             std::to_string(100000 + (i + 1) % 6000) + "\n";
    d += "code\n";
    write_file(work_ / "cust.d", d);
    write_file(work_ / "cust.dh", "from an earlier run\n");
    test_support::tool_spec spec = recgen();
    spec.address_limit = 48ll << 20;
    const test_support::tool_result r = test_support::run_tool(spec, 60);
    EXPECT_TRUE(r.exited && r.status == 1) << "status " << r.status << ", signal " << r.signal;
    const std::string t = transcript();
    // Where the memory runs out (a key, or a field of one) hangs on the
    // program's own size.
    EXPECT_EQ(t.rfind(banner + "? Out of memory defining ", 0), 0u) << t.substr(0, 400);
    EXPECT_NE(t.find(" key\n  in line "), std::string::npos) << t.substr(0, 400);
    EXPECT_NE(t.find(">\nPush any key to continue: \n"), std::string::npos) << t.substr(0, 400);
    EXPECT_EQ(tree(work_).size(), 1u) << "outputs left";
}

// ---- the caller's open files: /dev/stdout --------------------------------------

const std::string help_good = "$a First\nfirst page\n$end\n";
const std::string help_bad = "$intro Welcome\nSee \x01Index for more.\n$end\n";

// Runs body in a child process with a mount namespace of its own, in which
// /dev is a fresh tmpfs holding only stdin, stdout, stderr, fd and null, so
// that a tool that deleted /dev/stdout would harm nothing outside. Each
// line body writes to report is a failure; a line "skip: REASON" skips.
std::vector<std::string> in_private_dev(const std::function<void(int report)>& body) {
    int lines[2];
    if (::pipe(lines) != 0) return {"no pipe"};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(lines[0]);
        const auto say = [&](const std::string& line) {
            const std::string l = line + "\n";
            if (::write(lines[1], l.data(), l.size()) < 0) ::_exit(2);
        };
        if (::unshare(CLONE_NEWNS) != 0) {
            say(std::string("skip: no private mount namespace (needs root): ") + std::strerror(errno));
            ::_exit(0);
        }
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0 ||
            ::mknod("/dev/null", S_IFCHR | 0666, ::makedev(1, 3)) != 0 || ::chmod("/dev/null", 0666) != 0 ||
            ::symlink("/proc/self/fd", "/dev/fd") != 0 || ::symlink("/proc/self/fd/0", "/dev/stdin") != 0 ||
            ::symlink("/proc/self/fd/1", "/dev/stdout") != 0 || ::symlink("/proc/self/fd/2", "/dev/stderr") != 0) {
            say(std::string("skip: cannot make a private /dev: ") + std::strerror(errno));
            ::_exit(0);
        }
        body(lines[1]);
        ::_exit(0);
    }
    ::close(lines[1]);
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(lines[0], buf, sizeof buf)) > 0;) all.append(buf, static_cast<std::size_t>(n));
    ::close(lines[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<std::string> out;
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t nl = all.find('\n', at);
        out.push_back(all.substr(at, nl - at));
        at = nl + 1;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out.push_back("the namespace's child failed");
    return out;
}

// What a run with standard output on a pipe (read to its end) or on a file
// left there, and how it ended.
struct caught {
    test_support::tool_result r;
    std::string out;
};
caught run_to(test_support::tool_spec spec, bool to_pipe, const fs::path& file) {
    caught c;
    if (!to_pipe) {
        spec.out = file.string();
        c.r = test_support::run_tool(spec, run_seconds);
        c.out = read_file(file);
        return c;
    }
    int p[2];
    if (::pipe(p) != 0) return c;
    spec.out = "/proc/self/fd/" + std::to_string(p[1]);
    const pid_t pid = test_support::tool_start(spec);
    ::close(p[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(p[0], buf, sizeof buf)) > 0;) c.out.append(buf, static_cast<std::size_t>(n));
    ::close(p[0]);
    c.r = test_support::tool_wait(pid, run_seconds);
    return c;
}

// /dev/stdout (and /dev/fd/1, /proc/self/fd/1) as topicgen's help file and
// as a link that is one of recgen's outputs: on a pipe and on a file, on
// success and on failure, as root and as another user. The help file goes
// into the pipe or the file; the file is truncated and left on failure;
// /dev/stdout and the link stay, whatever happens.
TEST_F(Outputs, DevStdoutIsWrittenInPlaceAndNeverDeleted) {
    const bool root = ::geteuid() == 0;
    // Root runs the tools as nobody too, who may not reach the build tree.
    fs::path bin = TOOL_DIR;
    if (root) {
        bin = scratch_.path() / "bin";
        for (const char* tool : {"recgen", "topicgen"}) {
            std::string why;
            if (test_support::tool_copy_for(std::string(TOOL_DIR) + "/" + tool, bin.string(), nobody, &why).empty())
                GTEST_SKIP() << why;
        }
    }
    // The help file as topicgen writes it to a regular file.
    write_file(work_ / "ref.hsc", help_good);
    test_support::tool_spec ref = recgen();
    ref.argv = {(bin / "topicgen").string(), "--batch", "ref.hsc", "ref.hlp"};
    ASSERT_EQ(test_support::run_tool(ref, run_seconds).status, 0) << transcript();
    const std::string help_file = read_file(work_ / "ref.hlp");
    ASSERT_FALSE(help_file.empty());
    write_file(work_ / "cust.d", good);
    ASSERT_EQ(test_support::run_tool(recgen(), run_seconds).status, 0) << transcript();
    const std::string header = read_file(work_ / "cust.dh");

    // Every case, as the user the process now is; failures go to say.
    const auto cases = [&](const std::function<void(const std::string&)>& say, bool as_root) {
        int n = 0;
        for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"})
            for (const bool to_pipe : {true, false})
                for (const bool ok : {true, false})
                    for (const bool linked : {false, true}) {
                        const std::string what = std::string(as_root ? "root, " : "user, ") + name +
                                                 (to_pipe ? " to a pipe, " : " to a file, ") +
                                                 (ok ? "success" : "failure") +
                                                 (linked ? ", recgen through cust.dh" : ", topicgen");
                        const fs::path dir = scratch_.path() / ((as_root ? "r" : "u") + std::to_string(n++));
                        fs::create_directories(dir);
                        test_support::tool_spec spec;
                        spec.env = environment();
                        spec.dir = dir.string();
                        spec.err = (dir / "stderr").string();
                        if (linked) {
                            write_file(dir / "cust.d", ok ? good : failing);
                            if (::symlink(name, (dir / "cust.dh").c_str()) != 0) say(what + ": no link");
                            spec.argv = {(bin / "recgen").string(), "--batch", "cust"};
                        } else {
                            write_file(dir / "help.hsc", ok ? help_good : help_bad);
                            spec.argv = {(bin / "topicgen").string(), "--batch", "help.hsc", name};
                        }
                        const fs::path file = dir.string() + ".out";
                        write_file(file, "what was there before");
                        const caught c = run_to(spec, to_pipe, file);
                        const std::string err = read_file(dir / "stderr");
                        if (!c.r.exited || c.r.status != (ok ? 0 : 1))
                            say(what + ": status " + std::to_string(c.r.status) + ", " + err);
                        const std::string want = !ok ? "" : linked ? header : help_file;
                        if (c.out != want) say(what + ": standard output got " + std::to_string(c.out.size()) + " bytes, " + err);
                        struct stat st;
                        if (::lstat("/dev/stdout", &st) != 0 || !S_ISLNK(st.st_mode)) say(what + ": /dev/stdout is gone");
                        if (::lstat("/dev/fd", &st) != 0 || !S_ISLNK(st.st_mode)) say(what + ": /dev/fd is gone");
                        if (linked && (::lstat((dir / "cust.dh").c_str(), &st) != 0 || !S_ISLNK(st.st_mode)))
                            say(what + ": the link cust.dh is gone");
                        if (!to_pipe && !fs::exists(file)) say(what + ": the file is gone");
                    }
    };
    if (!root) {
        // A user may not delete /dev/stdout: the cases run where they are.
        cases([](const std::string& line) { ADD_FAILURE() << line; }, false);
        GTEST_SKIP() << "the cases as root need a private mount namespace (run as root)";
    }
    // Where the other user makes its work directories and files.
    ASSERT_EQ(::chown(scratch_.path().c_str(), nobody, nobody), 0);
    const std::vector<std::string> lines = in_private_dev([&](int report) {
        const auto say = [report](const std::string& line) {
            const std::string l = line + "\n";
            if (::write(report, l.data(), l.size()) < 0) ::_exit(2);
        };
        cases(say, true);
        // The same as another user, who makes the pipes and files too.
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
                say("cannot become another user");
                ::_exit(0);
            }
            cases(say, false);
            ::_exit(0);
        }
        ::waitpid(pid, nullptr, 0);
    });
    for (const std::string& line : lines) {
        if (line.rfind("skip: ", 0) == 0) GTEST_SKIP() << line.substr(6);
        ADD_FAILURE() << line;
    }
}

// ---- links, names, directories -----------------------------------------------------

// Another user plants cust.dh, a link to a file of root's, in a shared
// sticky directory; root converts cust there. The link is not followed, as
// the kernel's protected_symlinks would not follow it, whatever the setting
// is (this machine's is recorded): the output is refused with its message,
// the reason under --batch, and nothing changes.
TEST_F(Outputs, ALinkAnotherUserPlantedIsRefusedAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a link of another user (run as root)";
    RecordProperty("protected_symlinks", read_file("/proc/sys/fs/protected_symlinks").substr(0, 1));
    write_file(scratch_.path() / "victim/secret", "root's secret\n");
    write_file(work_ / "cust.d", good);
    ASSERT_EQ(::symlink((scratch_.path() / "victim/secret").c_str(), (work_ / "cust.dh").c_str()), 0);
    ASSERT_EQ(::lchown((work_ / "cust.dh").c_str(), nobody, nobody), 0);
    ::chmod(work_.c_str(), 01777);
    const std::map<std::string, std::string> before = tree(scratch_.path() / "victim");
    test_support::tool_result r = test_support::run_tool(recgen(), run_seconds);
    EXPECT_TRUE(r.exited && r.status == 1);
    EXPECT_EQ(transcript(), banner + "? Error opening output header file\n");
    test_support::tool_spec batch = recgen();
    batch.argv = {std::string(TOOL_DIR) + "/recgen", "--batch", "cust"};
    r = test_support::run_tool(batch, run_seconds);
    EXPECT_TRUE(r.exited && r.status == 1);
    EXPECT_EQ(transcript(), "cust.d: error: Error opening output header file: Permission denied\n");
    EXPECT_EQ(tree(scratch_.path() / "victim"), before);
    EXPECT_EQ(read_file(scratch_.path() / "victim/secret"), "root's secret\n");
    struct stat st;
    EXPECT_TRUE(::lstat((work_ / "cust.dh").c_str(), &st) == 0 && S_ISLNK(st.st_mode)) << "the link is not root's to delete";
    EXPECT_EQ(tree(work_).size(), 2u) << "nothing made";
    ::chmod(work_.c_str(), 0755);
}

// Output names of 249 to 255 bytes (what a directory holds at most): the
// temporaries' names are short, so every one converts.
TEST_F(Outputs, TheLongestOutputNamesConvert) {
    for (const std::size_t length : {249u, 252u, 255u}) {
        SCOPED_TRACE(length);
        fs::remove_all(work_);
        fs::create_directories(work_);
        const std::string base(length - 3, 'n');  // base.dh is length bytes long
        write_file(work_ / (base + ".d"), good);
        test_support::tool_spec spec = recgen();
        spec.argv = {std::string(TOOL_DIR) + "/recgen", base};
        const test_support::tool_result r = test_support::run_tool(spec, run_seconds);
        EXPECT_TRUE(r.exited && r.status == 0) << transcript();
        EXPECT_EQ(transcript(), banner);
        const std::map<std::string, std::string> made = tree(work_);
        EXPECT_EQ(made.size(), 5u);
        for (const char* ext : {".dh", ".da", ".dx", ".di"}) EXPECT_EQ(made.count(base + ext), 1u) << ext;
        write_file(work_ / "h.hsc", help_good);
        spec.argv = {std::string(TOOL_DIR) + "/topicgen", "h.hsc", std::string(length, 'h')};
        EXPECT_EQ(test_support::run_tool(spec, run_seconds).status, 0) << transcript();
        EXPECT_EQ(tree(work_).size(), 7u);
    }
}

// An append-only directory, where a temporary, once named, could never be
// renamed or deleted again: the outputs are refused before anything is
// made, and the run leaves nothing.
TEST_F(Outputs, AnAppendOnlyDirectoryLeavesNothing) {
    write_file(work_ / "cust.d", good);
    write_file(work_ / "cust.dh", "from an earlier run\n");
    test_support::append_only_dir lock(work_);
    if (!lock.skip_reason().empty()) GTEST_SKIP() << lock.skip_reason();
    const std::map<std::string, std::string> before = tree(work_);
    test_support::tool_result r = test_support::run_tool(recgen(), run_seconds);
    const std::string shown = transcript();
    test_support::tool_spec batch = recgen();
    batch.argv = {std::string(TOOL_DIR) + "/recgen", "--batch", "cust"};
    const test_support::tool_result rb = test_support::run_tool(batch, run_seconds);
    const std::map<std::string, std::string> after = tree(work_);
    lock.lift();
    EXPECT_TRUE(r.exited && r.status == 1);
    EXPECT_EQ(shown, banner + "? Error opening output header file\n");
    EXPECT_TRUE(rb.exited && rb.status == 1);
    EXPECT_EQ(transcript(), "cust.d: error: Error opening output header file: Operation not permitted\n");
    EXPECT_EQ(after, before);
}

}  // namespace
