// Whole runs of recgen against the places where a failed run used to leave
// half-written outputs or fail for no good reason: an interrupt while the
// run cleans up, directories where an output can be written but not
// replaced or deleted, an old output under a read lease, and the report of
// a run out of memory.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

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
    EXPECT_EQ(t.rfind(banner + "? Out of memory defining key\n  in line ", 0), 0u) << t.substr(0, 400);
    EXPECT_NE(t.find(">\nPush any key to continue: \n"), std::string::npos) << t.substr(0, 400);
    EXPECT_EQ(tree(work_).size(), 1u) << "outputs left";
}

}  // namespace
