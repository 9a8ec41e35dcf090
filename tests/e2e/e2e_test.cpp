// End-to-end runner: every directory tests/golden/<tool>/<case>/ is one run of
// a real tool binary in a fresh temporary directory (see tests/golden/README.md
// for the case format). The case is data; this file never names a tool.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "run_tool.h"
#include "test_files.h"

namespace fs = std::filesystem;

namespace {

// Registers one GoogleTest case per case directory and runs them. Each test copies the case's in
// tree to a scratch work directory, then run() turns the case files into a command, environment
// and redirections, starts the process and collects its status and output in a run_result. That
// result and the work tree go to check(), which compares them with the recorded files, or to
// update(), which rewrites those files, so both depend on run() having finished. The script copy,
// stdin copy and captured streams lie beside the work directory, not in it, so they are not taken
// for files left by the run.
const fs::path golden_dir = GOLDEN_DIR;
const fs::path tool_dir = TOOL_DIR;
// The clock shim is preloaded, which a static tool does not take: a case
// with a clock runs the tools of this directory, linked against the shared
// runtimes from the same sources (it is tool_dir where the tools are so).
const fs::path clocked_tool_dir = CLOCKED_TOOL_DIR;
const char* const fakeclock_lib = FAKECLOCK_LIB;
constexpr int timeout_seconds = 30;

// Unset, empty and "0" mean compare; any other value, even "no", rewrites the recorded files.
bool updating() {
    const char* u = std::getenv("E2E_UPDATE");
    return u != nullptr && *u != '\0' && std::string(u) != "0";
}

using test_support::scratch_dir;
using test_support::write_file;
// An empty optional means there was no file to read, which callers keep apart from an empty file:
// a case without stderr fails, one with an empty stderr expects silence.
std::optional<std::string> read_file(const fs::path& p) { return test_support::try_read_file(p); }

// Line ends and blanks go from the end, but only blanks from the front; tabs stay at both ends.
std::string trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    return s.substr(i);
}

// Shows bytes so that a difference in line ends or control bytes is visible.
std::string visible(const std::string& s) {
    std::string r;
    // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and pass the
    // c < 0x20 test, so UTF-8 text would be shown as escapes.
    for (unsigned char c : s) {
        // The escape is followed by a real line break, so a dump keeps its line layout while
        // "a\r\n" still shows both bytes.
        if (c == '\n') r += "\\n\n";
        else if (c == '\r') r += "\\r";
        else if (c == '\t') r += "\\t";
        else if (c < 0x20 || c == 0x7f) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            r += b;
        } else r += static_cast<char>(c);
    }
    return r;
}

// Splits a command line at blanks; double quotes group words with blanks.
std::vector<std::string> split_cmd(const std::string& line) {
    std::vector<std::string> words;
    std::string cur;
    // in_word is kept apart from cur so that an empty pair of quotes still yields a word: a "" b"c
    // d" splits into a, an empty word, and bc d. There is no escape for a quote, and an unclosed
    // one runs to the end of the text.
    bool in_word = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            else cur += c;
        } else if (c == '"') {
            quoted = true;
            in_word = true;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (in_word) words.push_back(cur);
            cur.clear();
            in_word = false;
        } else {
            cur += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(cur);
    return words;
}

// Every entry below root (files and links, not directories), relative path.
std::set<std::string> list_tree(const fs::path& root) {
    std::set<std::string> names;
    // A case may lack in or out; an absent tree simply counts as empty.
    if (!fs::exists(root)) return names;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        // is_directory follows links, so without the second test a link to a directory would be
        // skipped as well. Empty directories leave no name in the set and therefore go unnoticed
        // by comparisons.
        if (it->is_directory() && !it->is_symlink()) continue;
        names.insert(it->path().lexically_relative(root).generic_string());
    }
    return names;
}

// The content a tree entry stands for: the bytes of a file, the target of a link.
std::optional<std::string> entry_content(const fs::path& p) {
    // symlink_status looks at the link itself, so a dangling link is still compared by its target
    // instead of failing as an unreadable file.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(p, ec))) return "-> " + fs::read_symlink(p).string();
    return read_file(p);
}

// Lines are trimmed and blank ones dropped; a missing file gives no lines. There is no comment
// syntax, so every other line counts as data.
std::vector<std::string> read_lines(const fs::path& p) {
    std::vector<std::string> lines;
    if (auto text = read_file(p)) {
        std::istringstream in(*text);
        std::string l;
        while (std::getline(in, l)) {
            l = trim(l);
            if (!l.empty()) lines.push_back(l);
        }
    }
    return lines;
}

struct run_result {
    // Stays -1 unless the process exited by itself, so a timeout or a signal also fails the status
    // comparison.
    int status = -1;
    std::string signal_note;
    std::string out;
    std::string err;
};

// An empty name means no redirection was given. close_in is a case of its own: the tool starts
// without an open standard input, which differs from reading an empty one.
struct redirects {
    std::string in_file, out_file;
    bool out_append = false;
    bool close_in = false;
};

// Turns "YYYY-MM-DD HH:MM" (UTC) into seconds since 1970.
long long clock_epoch(const std::string& text) {
    std::tm tm{};
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min) != 5)
        return -1;
    // struct tm counts years from 1900 and months from 0, so 2024-03-05 is stored as 124, 2 and 5.
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC whatever the runner's time zone, and carries over days out of
    // range: 2023-02-30 becomes 2 March. The caller takes any negative result as a bad clock file,
    // so times before 1970 are refused too.
    return static_cast<long long>(timegm(&tm));
}

class golden_case : public testing::Test {
public:
    explicit golden_case(fs::path dir) : dir_(std::move(dir)) {}

    void TestBody() override {
        scratch_dir scratch("e2e");
        const fs::path tmp = scratch.path();
        const fs::path work = tmp / "run";
        fs::create_directories(work);
        // Links are copied as links; if they were followed, the work tree would hold plain files
        // and entry_content would differ from the in tree. Without in, the run starts in an empty
        // directory.
        if (fs::exists(dir_ / "in"))
            fs::copy(dir_ / "in", work, fs::copy_options::recursive | fs::copy_options::copy_symlinks);

        run_result r = run(tmp, work);
        if (updating()) {
            update(work, r);
        } else {
            check(work, r);
        }
        // Failures recorded by run() count here as well as those from check().
        if (HasFailure()) {
            scratch.keep();
            std::fprintf(stderr, "  (run directory kept: %s)\n", work.c_str());
        }
    }

private:
    fs::path dir_;

    std::vector<std::string> environment(bool with_clock, long long epoch) const {
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            std::string v = *e;
            // These variables are set anew below or must not leak in from the caller. The equals
            // sign belongs to the prefix, so a longer name that merely starts with PATH is kept.
            for (const char* drop : {"LC_ALL=", "LANG=", "TZ=", "PATH=", "LD_PRELOAD=", "FAKECLOCK=", "ASAN_OPTIONS="})
                if (v.rfind(drop, 0) == 0) v.clear();
            if (!v.empty()) env.push_back(v);
        }
        const char* path = std::getenv("PATH");
        // The tool directories come before the inherited PATH, so a script that calls a tool by
        // its bare name gets the built one, and with a clock the clocked one.
        std::string dirs = tool_dir.string();
        if (with_clock) dirs = clocked_tool_dir.string() + ":" + dirs;
        env.push_back("PATH=" + dirs + ":" + (path ? path : "/usr/bin:/bin"));
        env.push_back("LC_ALL=C");
        env.push_back("TZ=UTC");
        // With abort_on_error=0 a sanitizer report ends the process with an exit status and not
        // with SIGABRT.
        std::string asan = "ASAN_OPTIONS=abort_on_error=0";
        if (with_clock) {
            env.push_back(std::string("LD_PRELOAD=") + fakeclock_lib);
            env.push_back("FAKECLOCK=" + std::to_string(epoch));
            // The preloaded shim comes ahead of the sanitizer runtime in the library order, which
            // that runtime would otherwise refuse at start.
            asan += ":verify_asan_link_order=0";
        }
        env.push_back(asan);
        // Lines of the case's env file are added unchanged and last; a name already set above is
        // not removed first.
        for (const std::string& line : read_lines(dir_ / "env")) env.push_back(line);
        return env;
    }

    // Sets up and runs the case once. A set-up failure is recorded with ADD_FAILURE and the partly
    // filled result returned, with status still -1.
    run_result run(const fs::path& tmp, const fs::path& work) {
        run_result r;
        std::vector<std::string> argv;
        redirects red;
        // A script takes precedence over cmd. It goes through the shell, which does its own
        // redirecting, so red keeps its defaults.
        if (auto script = read_file(dir_ / "script")) {
            write_file(tmp / "script.sh", *script);
            argv = {"/bin/sh", (tmp / "script.sh").string()};
        } else {
            auto cmd = read_file(dir_ / "cmd");
            if (!cmd) {
                ADD_FAILURE() << "case has neither cmd nor script";
                return r;
            }
            std::vector<std::string> words = split_cmd(*cmd);
            for (size_t i = 0; i < words.size(); ++i) {
                const std::string& w = words[i];
                // Operators count only as words of their own: tool a < in.txt >> log gives argv
                // tool and a, input in.txt, and output appended to log, while >log without a blank
                // is a plain argument. An operator with no word after it is passed to the tool as
                // well.
                if (w == "<&-") red.close_in = true;
                else if ((w == "<" || w == ">" || w == ">>") && i + 1 < words.size()) {
                    if (w == "<") red.in_file = words[++i];
                    else {
                        red.out_append = (w == ">>");
                        red.out_file = words[++i];
                    }
                } else argv.push_back(w);
            }
            if (argv.empty()) {
                ADD_FAILURE() << "empty cmd";
                return r;
            }
            const bool clocked = fs::exists(dir_ / "clock");
            // The binary is addressed by its path, not looked up in PATH, so a tool that was not
            // built is reported here and no installed program of the same name can take its place.
            fs::path bin = (clocked ? clocked_tool_dir : tool_dir) / argv[0];
            if (!fs::exists(bin)) {
                ADD_FAILURE() << "no such tool binary: " << bin;
                return r;
            }
            argv[0] = bin.string();
        }
        // Input named in cmd wins over the case's stdin file. With neither, /dev/null gives end of
        // input at once, so the tool does not read from the runner's own input.
        if (!red.in_file.empty() || red.close_in) {
            // given on the command line
        } else if (auto in = read_file(dir_ / "stdin")) {
            write_file(tmp / "stdin", *in);
            red.in_file = (tmp / "stdin").string();
        } else {
            red.in_file = "/dev/null";
        }

        long long epoch = 0;
        bool with_clock = false;
        if (auto c = read_file(dir_ / "clock")) {
            epoch = clock_epoch(trim(*c));
            if (epoch < 0) {
                ADD_FAILURE() << "bad clock file: " << *c;
                return r;
            }
            with_clock = true;
        }
        std::vector<std::string> env = environment(with_clock, epoch);

        const fs::path out_path = tmp / "stdout.captured";
        const fs::path err_path = tmp / "stderr.captured";
        // With a tty file, stderr is a terminal in raw mode and the transcript
        // is what the terminal received.
        const bool tty = fs::exists(dir_ / "tty");
        // Stays -1 without a tty file, which turns drain into a no-op.
        int master = -1;
        std::string slave_name;
        if (tty) {
            // O_NOCTTY keeps the new terminal from becoming the runner's controlling terminal.
            master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
                ADD_FAILURE() << "no pseudo-terminal";
                return r;
            }
            slave_name = ptsname(master);
            fcntl(master, F_SETFD, FD_CLOEXEC);  // the tool gets the slave only
        }
        test_support::tool_spec spec;
        spec.argv = argv;
        spec.env = env;
        spec.dir = work.string();
        spec.close_in = red.close_in;
        if (!red.close_in) spec.in = red.in_file;
        spec.out = red.out_file.empty() ? out_path.string() : red.out_file;
        spec.out_append = red.out_append;
        spec.err = err_path.string();
        spec.err_tty = slave_name;
        std::string tty_out;
        // Moves what the terminal has received into tty_out. Only the first poll waits up to
        // wait_ms; after a successful read the wait drops to 0, so the loop ends once the buffer
        // is empty. A hangup without data ends it too.
        auto drain = [&](int wait_ms) {
            if (master < 0) return;
            pollfd p{master, POLLIN, 0};
            while (poll(&p, 1, wait_ms) > 0 && (p.revents & POLLIN)) {
                char buf[4096];
                ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) break;
                tty_out.append(buf, static_cast<size_t>(n));
                wait_ms = 0;
            }
        };
        const pid_t pid = test_support::tool_start(spec);
        if (pid < 0) {
            ADD_FAILURE() << "fork failed";
            return r;
        }
        // The terminal is drained through this callback during the wait, because its buffer is
        // small and a tool that writes much would block on a full one.
        const test_support::tool_result t =
            test_support::tool_wait(pid, timeout_seconds, [&] { drain(0); });
        if (t.timed_out) r.signal_note = "timed out (a key wait on ended input must not block)";
        else if (t.exited) r.status = t.status;
        else if (t.signal != 0) r.signal_note = std::string("killed by signal ") + strsignal(t.signal);
        // When cmd redirects the output to a file of its own, the capture file is not used and out
        // is empty.
        r.out = read_file(out_path).value_or("");
        if (tty) {
            // Bytes written just before the exit may still be on their way, hence the short wait;
            // it must come before close, which discards unread data.
            drain(50);
            close(master);
            r.err = tty_out;
        } else {
            r.err = read_file(err_path).value_or("");
        }
        return r;
    }

    // The tree the run must leave: in/ less gone, overlaid by out/.
    std::map<std::string, fs::path> expected_tree() const {
        // Maps each name to the file that holds its expected content. The order of the steps
        // decides: with a and b in in, b in gone, and a and c in out, the result is a and c, both
        // from out. A name in both gone and out is expected.
        std::map<std::string, fs::path> want;
        for (const auto& n : list_tree(dir_ / "in")) want[n] = dir_ / "in" / n;
        for (const auto& n : read_lines(dir_ / "gone")) want.erase(n);
        for (const auto& n : list_tree(dir_ / "out")) want[n] = dir_ / "out" / n;
        return want;
    }

    // Only non-fatal checks are used, so one run reports every difference at once.
    void check(const fs::path& work, const run_result& r) {
        EXPECT_TRUE(r.signal_note.empty()) << r.signal_note << "\nstderr:\n" << r.err;

        // The stderr file is required, even if empty, while a missing stdout means no output and a
        // missing status means 0.
        auto want_err = read_file(dir_ / "stderr");
        if (!want_err) ADD_FAILURE() << "MISSING " << (dir_ / "stderr") << "; actual:\n" << visible(r.err);
        else EXPECT_EQ(*want_err, r.err) << "console transcript differs\n--- expected\n"
                                         << visible(*want_err) << "--- actual\n" << visible(r.err);

        std::string want_out = read_file(dir_ / "stdout").value_or("");
        EXPECT_EQ(want_out, r.out) << "stdout differs\n--- expected\n" << visible(want_out)
                                   << "--- actual\n" << visible(r.out);

        int want_status = 0;
        if (auto s = read_file(dir_ / "status")) want_status = std::atoi(trim(*s).c_str());
        EXPECT_EQ(want_status, r.status) << "exit status";

        auto want = expected_tree();
        auto have = list_tree(work);
        for (const auto& [name, src] : want) {
            if (!have.count(name)) {
                ADD_FAILURE() << "file missing after the run: " << name;
                continue;
            }
            // The optionals themselves are compared, so an entry that cannot be read differs from
            // an empty file although both print as nothing.
            auto a = entry_content(work / name);
            auto e = entry_content(src);
            EXPECT_EQ(e, a) << "file " << name << " differs\n--- expected\n" << visible(e.value_or(""))
                            << "--- actual\n" << visible(a.value_or(""));
        }
        for (const auto& name : have)
            if (!want.count(name)) ADD_FAILURE() << "unexpected file left by the run: " << name;
    }

    // Records only what departs from the defaults and from the in tree. If a is unchanged, b was
    // deleted and c is new, then out holds c and gone lists b. Empty output and status 0 remove
    // their files, matching the defaults in check().
    void update(const fs::path& work, const run_result& r) {
        write_file(dir_ / "stderr", r.err);
        if (!r.out.empty()) write_file(dir_ / "stdout", r.out);
        else fs::remove(dir_ / "stdout");
        if (r.status != 0) write_file(dir_ / "status", std::to_string(r.status) + "\n");
        else fs::remove(dir_ / "status");
        // out is rebuilt from nothing, so files recorded by an earlier run do not linger as
        // expectations.
        fs::remove_all(dir_ / "out");
        std::map<std::string, fs::path> inputs;
        for (const auto& n : list_tree(dir_ / "in")) inputs[n] = dir_ / "in" / n;
        std::vector<std::string> gone;
        auto have = list_tree(work);
        for (const auto& [name, src] : inputs)
            if (!have.count(name)) gone.push_back(name);
        for (const auto& name : have) {
            auto a = entry_content(work / name);
            // An input left as it was needs no copy, since expected_tree() takes it from in.
            if (inputs.count(name) && entry_content(inputs[name]) == a) continue;
            if (fs::is_symlink(work / name)) continue;
            write_file(dir_ / "out" / name, a.value_or(""));
        }
        if (!gone.empty()) {
            std::string g;
            for (auto& n : gone) g += n + "\n";
            write_file(dir_ / "gone", g);
        } else {
            fs::remove(dir_ / "gone");
        }
        std::fprintf(stderr, "updated %s: review it before committing\n", dir_.c_str());
    }
};

// Turns a directory name into a valid test name: a-b.c becomes a_b_c. The cast is needed because
// isalnum is undefined for negative values.
std::string test_name(const std::string& s) {
    std::string r;
    for (char c : s) r += (std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return r;
}

// False for a path that does not exist, which lets main use it to refuse an unknown case name.
bool is_case(const fs::path& dir) {
    return fs::is_directory(dir) && (fs::exists(dir / "cmd") || fs::exists(dir / "script"));
}

void register_case(const fs::path& c) {
    const std::string suite = test_name(c.parent_path().filename().string());
    const std::string name = test_name(c.filename().string());
    // The lambda holds its own copy of the path, because GoogleTest calls it only during
    // RUN_ALL_TESTS, when the caller's variable is gone. GoogleTest deletes the returned object.
    testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [c]() -> testing::Test* { return new golden_case(c); });
}

// Every case directory, tools and cases in byte order.
void register_cases() {
    if (!fs::exists(golden_dir)) return;
    std::vector<fs::path> cases;
    for (const auto& tool : fs::directory_iterator(golden_dir))
        if (tool.is_directory())
            for (const auto& c : fs::directory_iterator(tool.path()))
                if (is_case(c.path())) cases.push_back(c.path());
    // Directory iteration has no set order; sorting gives the same test order on every machine.
    std::sort(cases.begin(), cases.end());
    for (const auto& c : cases) register_case(c);
}

}  // namespace

// e2e_test [gtest flags] [--case TOOL/CASE]: all cases, or the one named
// (ctest runs each case so), which must exist: a name that finds no case is
// a failure, never an empty run.
int main(int argc, char** argv) {
    // Must come first: it takes GoogleTest's own flags out of argv, so the counts tested below
    // cover only what is left.
    testing::InitGoogleTest(&argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--case") {
        const fs::path c = golden_dir / argv[2];
        if (!is_case(c)) {
            std::fprintf(stderr, "e2e_test: no case %s\n", c.c_str());
            // 2 tells a wrong call apart from failed tests, for which RUN_ALL_TESTS returns 1.
            return 2;
        }
        register_case(c);
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: e2e_test [gtest flags] [--case TOOL/CASE]\n");
        return 2;
    } else {
        register_cases();
    }
    return RUN_ALL_TESTS();
}
