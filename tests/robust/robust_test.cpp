// Whole runs of the real tools on mutated inputs. The golden inputs of recgen,
// pagegen and diagsift are changed by a seeded generator (byte flips, lost and
// doubled lines, truncation, inserted continuation marks, comment marks,
// quotes, Ctrl-Z, byte 138, control bytes, over-long lines), and each tool
// runs on each result in a fresh directory with standard input at its end.
// Whatever the input, a run must end by itself with status 0 or 1, print
// nothing on standard output, start its transcript with the banner, and
// leave either all of its outputs (status 0) or none (status 1) with a
// diagnostic at the end of the report. diagsift must fail exactly when its
// line test marks a line of the log.
//
// Runs ended from outside: recgen over the outputs of an earlier run, killed
// by SIGTERM, SIGHUP, SIGQUIT or SIGKILL or interrupted by SIGINT at random
// moments of a long conversion, must leave each output name holding its old
// text or its new text, never a part (and after a termination signal none
// of them, or all committed); killed at the key wait on a terminal it must
// leave no output and the terminal as it was; under a file size limit (ulimit -f) a run must
// fail with its write message and leave nothing, never die of the limit; on
// a terminal a run blocked after its banner must already show the banner.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <thread>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "help_check.h"
#include "run_tool.h"
#include "test_files.h"

#include "diagsift.h"
#include "runtime.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr int run_seconds = 20;      // a run still going after this hangs
constexpr int parallel_runs = 8;
constexpr int detailed_failures = 8;  // cases explained in full per test

const std::string recgen_banner =
    "RECGEN V1.1(106) - DDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
const std::string pagegen_banner =
    "PAGEGEN V1.1(111) - PDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
const std::string topicgen_banner =
    "TOPICGEN V1.1(102) - Convert help files to internal format\n"
    "Provided as is, without warranty of any kind.\n";
const std::string diagsift_banner =
    "DIAGSIFT 1.01 - Scan compiler output for errors\n"
    "Provided as is, without warranty of any kind.\n";
const std::string key_prompt = "Push any key to continue: ";

using test_support::read_file;
using test_support::write_file;

// Every file below dir, by its path relative to dir.
std::map<std::string, std::string> tree(const fs::path& dir) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(dir, ec))
        if (!e.is_directory()) files[fs::relative(e.path(), dir).string()] = read_file(e.path());
    return files;
}

std::string show(const std::string& bytes, std::size_t max = 400) {
    std::ostringstream o;
    for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\n') o << "\\n\n";
        else if (b >= 0x20 && b < 0x7F && b != '\\') o << static_cast<char>(b);
        else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", b);
            o << buf;
        }
    }
    if (bytes.size() > max) o << "...(" << bytes.size() << " bytes)";
    return o.str();
}

// ---- running the tools ---------------------------------------------------

struct job {
    fs::path root;                  // holds work/ and the captured streams
    std::vector<std::string> argv;  // argv[0] is the tool binary
    std::string input_name;         // the file placed in work/
    std::string input;              // its bytes
    long long file_limit = -1;      // ulimit -f in bytes, or none
    // Results.
    bool exited = false;
    int status = -1;
    int signal = 0;
    std::string out, err;
};

fs::path work_dir(const job& j) { return j.root / "work"; }

std::vector<std::string> tool_environment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string v = *e;
        if (v.rfind("LC_ALL=", 0) == 0 || v.rfind("LANG=", 0) == 0 || v.rfind("TZ=", 0) == 0) continue;
        env.push_back(v);
    }
    env.push_back("LC_ALL=C");
    env.push_back("TZ=UTC");
    return env;
}

pid_t start(const job& j, const std::vector<std::string>& env) {
    test_support::tool_spec spec;
    spec.argv = j.argv;
    spec.env = env;
    spec.dir = work_dir(j).string();
    spec.out = (j.root / "stdout").string();
    spec.err = (j.root / "stderr").string();
    spec.file_limit = j.file_limit;
    return test_support::tool_start(spec);
}

// Runs every job, a few at a time; a run still going after its time is
// killed with its whole process group.
void run_all(std::vector<job>& jobs) {
    using clock = std::chrono::steady_clock;
    const std::vector<std::string> env = tool_environment();
    std::map<pid_t, std::pair<job*, clock::time_point>> running;
    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < parallel_runs) {
            job& j = jobs[next++];
            fs::create_directories(work_dir(j));
            write_file(work_dir(j) / j.input_name, j.input);
            const pid_t pid = start(j, env);
            ASSERT_GT(pid, 0) << "fork failed";
            running[pid] = {&j, clock::now() + std::chrono::seconds(run_seconds)};
        }
        int wstatus = 0;
        const pid_t pid = waitpid(-1, &wstatus, WNOHANG);
        if (pid < 0) {
            ASSERT_EQ(errno, EINTR) << "waitpid failed";
            continue;
        }
        if (pid == 0) {
            for (auto& [p, r] : running)
                if (clock::now() > r.second) test_support::tool_kill_group(p);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        job& j = *it->second.first;
        const bool late = clock::now() > it->second.second;
        running.erase(it);
        test_support::tool_kill_group(pid);
        const test_support::tool_result r = test_support::tool_status(wstatus);
        j.exited = r.exited;
        j.status = r.status;
        // A run killed for its time shows as the alarm it used to get.
        j.signal = late && r.signal == SIGKILL ? SIGALRM : r.signal;
        j.out = read_file(j.root / "stdout");
        j.err = read_file(j.root / "stderr");
    }
}

// The seed and the number of cases: fixed, unless ROBUST_SEED or
// ROBUST_CASES ask for another series (for a longer search by hand).
std::uint32_t seed_or(std::uint32_t fixed) {
    const char* v = std::getenv("ROBUST_SEED");
    return v != nullptr && *v != '\0' ? static_cast<std::uint32_t>(std::strtoul(v, nullptr, 10)) : fixed;
}

std::size_t cases_or(std::size_t fixed) {
    const char* v = std::getenv("ROBUST_CASES");
    return v != nullptr && *v != '\0' ? static_cast<std::size_t>(std::strtoul(v, nullptr, 10)) : fixed;
}

// Keeps a failing input where a developer can run the tool on it again.
fs::path keep_failure(const std::string& tool, std::size_t index, const job& j) {
    const fs::path dir = fs::path(FAILURE_DIR) / (tool + "-" + std::to_string(index));
    std::error_code ec;
    fs::create_directories(dir, ec);
    write_file(dir / j.input_name, j.input);
    return dir / j.input_name;
}

// Why a run that did not end by itself fails.
std::string not_ended(const job& j) {
    return j.signal == SIGALRM ? std::string("did not end within the time limit\n")
                               : std::string("killed by signal ") + strsignal(j.signal) + '\n';
}

// The input must be left in the work directory as it was.
void check_input_unchanged(const job& j, const std::map<std::string, std::string>& files,
                           std::ostringstream& why) {
    if (files.count(j.input_name) == 0 || files.at(j.input_name) != j.input)
        why << "the input file was changed or removed\n";
}

// The work directory must hold exactly the files expected.
void check_files_left(const std::map<std::string, std::string>& files, const std::set<std::string>& expect,
                      std::ostringstream& why) {
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    if (names != expect) {
        why << "files left:";
        for (const auto& n : names) why << ' ' << n;
        why << '\n';
    }
}

// A new pseudo-terminal: its master side, with the slave side ready to be
// opened by ptsname.
void open_pty(int& master) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
}

// ---- mutations -------------------------------------------------------------

// The lines of a text with their ends (LF), the last one possibly without.
std::vector<std::string> lines_of(const std::string& s) {
    std::vector<std::string> lines;
    std::string cur;
    for (const char c : s) {
        cur.push_back(c);
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l;
    return s;
}

class mutator {
public:
    mutator(std::uint32_t seed, std::vector<std::string> words) : rng_(seed), words_(std::move(words)) {}

    std::string mutate(std::string s) {
        const int edits = 1 + static_cast<int>(below(3));
        for (int i = 0; i < edits; ++i) s = edit(std::move(s));
        return s;
    }

private:
    std::uint32_t below(std::uint32_t n) { return n == 0 ? 0 : rng_() % n; }

    std::string edit(std::string s) {
        std::vector<std::string> lines = lines_of(s);
        switch (below(11)) {
        case 0:  // one bit of one byte
            if (!s.empty()) s[below(s.size())] ^= static_cast<char>(1u << below(8));
            return s;
        case 1:  // one byte replaced by any byte
            if (!s.empty()) s[below(s.size())] = static_cast<char>(below(256));
            return s;
        case 2:  // a line lost
            if (!lines.empty()) lines.erase(lines.begin() + below(lines.size()));
            return join(lines);
        case 3:  // a line doubled
            if (!lines.empty()) {
                const std::size_t i = below(lines.size());
                lines.insert(lines.begin() + i, lines[i]);
            }
            return join(lines);
        case 4:  // two lines swapped
            if (lines.size() > 1) std::swap(lines[below(lines.size())], lines[below(lines.size())]);
            return join(lines);
        case 5:  // cut off anywhere
            s.resize(below(s.size() + 1));
            return s;
        case 6: {  // a mark or a control byte anywhere
            static const char* const marks[] = {"&", "!", "'", "\"", "\x1a", "\x8a", "\t", "\r",
                                                "=", "\x7f", "\xff", " & ", "\0"};
            const std::string mark = marks[below(std::size(marks))];
            s.insert(below(s.size() + 1), mark.empty() ? std::string(1, '\0') : mark);
            return s;
        }
        case 7: {  // a mark at the end of a line, before its line end
            if (lines.empty()) return s;
            static const char* const ends[] = {"&", " &", "!", "'", "\"", "\x1a", "\x8a"};
            std::string& l = lines[below(lines.size())];
            std::size_t at = l.size();
            while (at > 0 && (l[at - 1] == '\n' || l[at - 1] == '\r')) --at;
            l.insert(at, ends[below(std::size(ends))]);
            return join(lines);
        }
        case 8: {  // an over-long line, sometimes continued
            std::string l;
            // Now and then one beyond the largest 16-bit line count.
            const std::size_t len = below(16) == 0 ? 33000 + below(40000) : 900 + below(2400);
            const bool words = below(2) == 0;
            while (l.size() < len) l += words ? "abc=def " : "x";
            if (below(3) == 0) l += " &";
            l += below(2) == 0 ? "\r\n" : "\n";
            lines.insert(lines.begin() + below(lines.size() + 1), l);
            return join(lines);
        }
        case 9: {  // a word of the tool's language where it does not belong
            if (words_.empty()) return s;
            s.insert(below(s.size() + 1), words_[below(words_.size())]);
            return s;
        }
        default: {  // a line of another place, or an empty one
            std::string l = lines.empty() || below(4) == 0 ? std::string("\r\n") : lines[below(lines.size())];
            lines.insert(lines.begin() + below(lines.size() + 1), l);
            return join(lines);
        }
        }
    }

    std::mt19937 rng_;
    std::vector<std::string> words_;
};

struct sample {
    std::string name;   // file name in the work directory
    std::string bytes;
};

// The input files of the golden cases of a tool that match the extension
// (any file when it is empty), each content once.
std::vector<sample> golden_inputs(const std::string& tool, const std::string& ext) {
    std::vector<sample> found;
    std::set<std::string> seen;
    std::vector<fs::path> files;
    for (const auto& c : fs::directory_iterator(fs::path(GOLDEN_DIR) / tool)) {
        const fs::path in = c.path() / "in";
        if (!fs::is_directory(in)) continue;
        for (const auto& f : fs::directory_iterator(in))
            if (f.is_regular_file() && !f.is_symlink() && (ext.empty() || f.path().extension() == ext))
                files.push_back(f.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        sample s{f.filename().string(), read_file(f)};
        if (seen.insert(s.bytes).second) found.push_back(std::move(s));
    }
    return found;
}

// ---- the converters ------------------------------------------------------

std::string base_of(const std::string& name) { return fs::path(name).stem().string(); }

using output_exts = const char* const[4];

// What is wrong with one run of a converter, or "".
std::string judge_conversion(const job& j, const std::string& banner, const output_exts& exts) {
    std::ostringstream why;
    if (!j.exited) return not_ended(j);
    if (j.status != 0 && j.status != 1) why << "exit status " << j.status << '\n';
    if (!j.out.empty()) why << "standard output not empty: " << show(j.out) << '\n';
    if (j.err.rfind(banner, 0) != 0) why << "transcript does not start with the banner\n";

    const std::string base = base_of(j.input_name);
    const std::map<std::string, std::string> files = tree(work_dir(j));
    check_input_unchanged(j, files, why);
    std::set<std::string> expect{j.input_name};
    if (j.status == 0) {
        for (const char* ext : exts) expect.insert(base + ext);
        if (j.err != banner) why << "a successful run reported more than its banner\n";
    } else if (j.status == 1) {
        // The report: a "? " line, then, when a line had been read, the line
        // number, the line and the key prompt.
        const std::string rest = j.err.substr(std::min(j.err.size(), banner.size()));
        const std::string prompt_end = key_prompt + "\n";
        std::size_t message_at;
        if (rest.size() >= prompt_end.size() &&
            rest.compare(rest.size() - prompt_end.size(), prompt_end.size(), prompt_end) == 0) {
            const std::size_t in_line = rest.rfind("\n  in line ");
            if (in_line == std::string::npos) {
                why << "key prompt without the line number\n";
                message_at = std::string::npos;
            } else {
                std::size_t p = in_line + std::strlen("\n  in line ");
                const std::size_t digits = p;
                while (p < rest.size() && rest[p] >= '0' && rest[p] <= '9') ++p;
                if (p == digits || rest.compare(p, 3, ":\n ") != 0)
                    why << "malformed line number in the report\n";
                message_at = rest.rfind('\n', in_line - 1);
                message_at = message_at == std::string::npos ? 0 : message_at + 1;
            }
        } else {
            // No line: the diagnostic is the last line.
            if (rest.empty() || rest.back() != '\n') why << "the report does not end with a line end\n";
            message_at = rest.rfind('\n', rest.size() >= 2 ? rest.size() - 2 : 0);
            message_at = message_at == std::string::npos || rest.size() < 2 ? 0 : message_at + 1;
        }
        if (message_at != std::string::npos && rest.compare(message_at, 2, "? ") != 0)
            why << "the report does not end with a \"? \" diagnostic\n";
    }
    check_files_left(files, expect, why);
    return why.str();
}

std::string judge_recgen(const job& j) {
    static const output_exts exts = {".dh", ".da", ".dx", ".di"};
    return judge_conversion(j, recgen_banner, exts);
}

std::string judge_pagegen(const job& j) {
    static const output_exts exts = {".ph", ".pa", ".px", ".pi"};
    return judge_conversion(j, pagegen_banner, exts);
}

// Runs the tool on the given number of mutations of the samples, each run in
// a directory of its own under root; args gives the tool's argument.
std::vector<job> run_mutations(const std::string& tool, const std::vector<sample>& inputs,
                               mutator& m, std::size_t cases, const fs::path& root,
                               std::string (*arg)(const sample&)) {
    std::vector<job> jobs(cases);
    for (std::size_t i = 0; i < cases; ++i) {
        const sample& s = inputs[i % inputs.size()];
        job& j = jobs[i];
        j.root = root / std::to_string(i);
        j.input_name = s.name;
        j.input = m.mutate(s.bytes);
        j.argv = {std::string(TOOL_DIR) + "/" + tool, arg(s)};
    }
    run_all(jobs);
    return jobs;
}

// Judges every run; the first few failures are explained in full, with
// their inputs kept. Returns how many runs ended with status 0.
std::size_t judge_all(const std::string& tool, const std::vector<job>& jobs,
                      std::string (*judge)(const job&)) {
    int failures = 0;
    std::size_t succeeded = 0;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const job& j = jobs[i];
        if (j.status == 0) ++succeeded;
        const std::string why = judge(j);
        if (why.empty()) continue;
        if (++failures > detailed_failures) continue;
        ADD_FAILURE() << tool << " case " << i << " (input kept as " << keep_failure(tool, i, j)
                      << "):\n" << why << "transcript:\n" << show(j.err, 2000);
    }
    EXPECT_EQ(failures, 0) << "cases that failed";
    return succeeded;
}

// A converter on mutations of its golden inputs: every run judged, and the
// mutations must reach both ends (converted and refused), or the test proves
// little.
void survives_mutations(const std::string& tool, const char* ext, std::uint32_t seed,
                        std::vector<std::string> words, std::string (*judge)(const job&)) {
    const std::vector<sample> inputs = golden_inputs(tool, ext);
    ASSERT_FALSE(inputs.empty());
    test_support::scratch_dir tmp("robust");

    mutator m(seed_or(seed), std::move(words));
    const std::vector<job> jobs = run_mutations(tool, inputs, m, cases_or(320), tmp.path(),
                                                [](const sample& s) { return base_of(s.name); });
    const std::size_t passed = judge_all(tool, jobs, judge);
    const std::size_t failed = jobs.size() - passed;
    EXPECT_GT(passed, 0u);
    EXPECT_GT(failed, 0u);
    testing::Test::RecordProperty("converted", static_cast<int>(passed));
    testing::Test::RecordProperty("refused", static_cast<int>(failed));
}

TEST(robust, recgen_survives_mutated_definitions) {
    survives_mutations("recgen", ".d", 20240601u,
                       {"indexes\r\n", "keys\r\n", "code\r\n", "prefix=", "typ=", "typ=st", "index=",
                        "fld=", "fnc=", "recsiz=", "file=", "desc=", "bfac=", "mksz="},
                       judge_recgen);
}

TEST(robust, pagegen_survives_mutated_definitions) {
    survives_mutations("pagegen", ".p", 19870814u,
                       {"image\r\n", "entry\r\n", "display\r\n", "code\r\n", "bckdrp ", "search ",
                        "table ", "tblitm ", "at=", "fld=", "itm=", "/m", "/l", "dst=", "key=", "fnc=",
                        "fncitm=", "width=", "subscr=", "@", "^", "&", "_", "entrychr=", "prefix=", "top="},
                       judge_pagegen);
}

// ---- topicgen -------------------------------------------------------------

// Whether a report ends with the line's closing quote; a line that fills
// its last screen row exactly is followed by an empty row.
bool ends_quoted(const std::string& report) {
    std::size_t end = report.size();
    if (end == 0 || report[end - 1] != '\n') return false;
    while (end > 0 && report[end - 1] == '\n') --end;
    return end > 0 && report[end - 1] == '"' && report.size() - end <= 2;
}

// What is wrong with one run of topicgen, or "": status 0 leaves the help
// file, consistent in itself, and reports its size; status 1 leaves none and
// reports a "? " message, the line number with the passage and the line.
std::string judge_topicgen(const job& j) {
    std::ostringstream why;
    if (!j.exited) return not_ended(j);
    if (j.status != 0 && j.status != 1) why << "exit status " << j.status << '\n';
    if (!j.out.empty()) why << "standard output not empty: " << show(j.out) << '\n';
    if (j.err.rfind(topicgen_banner, 0) != 0) why << "transcript does not start with the banner\n";
    const std::string rest = j.err.substr(std::min(j.err.size(), topicgen_banner.size()));
    const std::string help = base_of(j.input_name) + ".hlp";
    const std::map<std::string, std::string> files = tree(work_dir(j));
    check_input_unchanged(j, files, why);
    std::set<std::string> expect{j.input_name};
    if (j.status == 0) {
        expect.insert(help);
        const std::string bytes = files.count(help) != 0 ? files.at(help) : std::string();
        const std::string start = "Total of " + std::to_string(bytes.size()) + " bytes in ";
        long long passages = -1;
        if (rest.rfind(start, 0) == 0) passages = std::strtoll(rest.c_str() + start.size(), nullptr, 10);
        if (rest != start + std::to_string(passages) + " passages.\n")
            why << "the summary is not the help file's size and a passage count\n";
        const std::string problem = help_check::problem(bytes, passages);
        if (!problem.empty()) why << "help file: " << problem << '\n';
    } else if (j.status == 1) {
        const std::size_t first_end = rest.find('\n');
        if (rest.rfind("? ", 0) != 0 || first_end == std::string::npos)
            why << "the report does not start with a \"? \" message\n";
        else if (rest.compare(first_end + 1, 10, "  in line ") != 0 ||
                 rest.find(", passage \"", first_end) == std::string::npos ||
                 !ends_quoted(rest))
            why << "the report does not give the line number, the passage and the line\n";
    }
    check_files_left(files, expect, why);
    return why.str();
}

TEST(robust, topicgen_survives_mutated_help_sources) {
    survives_mutations("topicgen", ".hsc", 19930517u,
                       {"$page\r\n", "$end\n", "$tag ", "$tag a b\n", "\x01", "\x01\x01", "$", "$x ",
                        "\"", "'", " ", "\x81", "\x8d"},
                       judge_topicgen);
}

// ---- runs ended from outside ----------------------------------------------------

// A prefix and a number of fixed width: f00042.
std::string gen_num(const char* prefix, int n, int width) {
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return prefix + digits;
}

// A definition whose conversion writes about a megabyte in several pieces,
// so that a signal at a random moment finds it reading, writing or closing.
std::string long_definition() {
    std::string d = "prefix=big\nfile=\"BIG.DAT\"\n";
    for (int i = 0; i < 6000; ++i) d += gen_num("f", i, 5) + " typ=st4\n";
    d += "indexes\n";
    for (int i = 0; i < 150; ++i) d += gen_num("ix", i, 3) + " file=\"" + gen_num("IX", i, 3) + ".IDX\"\n";
    d += "keys\n";
    for (int i = 0; i < 1500; ++i)
        d += gen_num("k", i, 4) + " index=" + gen_num("ix", i % 150, 3) + " fld=" + gen_num("f", i, 5) +
             " fld=" + gen_num("f", i + 1, 5) + "\n";
    return d + "code\n";
}

// No core file from SIGQUIT in a work directory, for this process and the
// tools it starts.
void no_core_files() {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

const int ending_signals[] = {SIGTERM, SIGHUP, SIGQUIT};

// The signals a run may get from outside: the termination signals, which
// end it after it has deleted what a failed run must not leave; SIGKILL,
// which nothing can catch, and SIGUSR1, which the tools do not catch, so
// that it ends them as SIGKILL does; and SIGINT, the break key, which only
// ends a run where it is no break key (before the run takes it over), and
// then as a termination signal.
const int any_signals[] = {SIGTERM, SIGHUP, SIGQUIT, SIGKILL, SIGINT, SIGUSR1};

bool uncaught(int sig) { return sig == SIGKILL || sig == SIGUSR1; }

// A temporary an output is written to, when it has a name:
// ".pctools-HHHHHHHH-S.tmp".
bool is_temporary(const std::string& file) {
    return file.size() == 23 && file.rfind(".pctools-", 0) == 0 && file.compare(19, 4, ".tmp") == 0;
}

TEST(robust, recgen_killed_at_any_moment_leaves_each_output_old_or_new_never_a_part) {
    no_core_files();
    test_support::scratch_dir tmp("robust");
    const std::string def = long_definition();
    const std::vector<std::string> env = tool_environment();
    static const char* const outputs[] = {"big.dh", "big.da", "big.dx", "big.di"};
    // The outputs of an earlier run, of an older definition.
    std::map<std::string, std::string> old;
    auto spec_in = [&](const fs::path& root, const std::string& definition, bool with_old) {
        fs::create_directories(root / "work");
        write_file(root / "work" / "big.d", definition);
        if (with_old)
            for (const auto& [name, bytes] : old) write_file(root / "work" / name, bytes);
        test_support::tool_spec spec;
        spec.argv = {std::string(TOOL_DIR) + "/recgen", "big"};
        spec.env = env;
        spec.dir = (root / "work").string();
        spec.out = (root / "stdout").string();
        spec.err = (root / "stderr").string();
        return spec;
    };

    const std::string older = def.substr(0, def.find("indexes\n")) + "indexes\nkeys\ncode\n";
    ASSERT_EQ(test_support::run_tool(spec_in(tmp.path() / "old", older, false), run_seconds).status, 0);
    for (const char* name : outputs) old[name] = read_file(tmp.path() / "old" / "work" / name);

    // The complete result, and how long a run takes.
    const auto t0 = std::chrono::steady_clock::now();
    const test_support::tool_result ref = test_support::run_tool(spec_in(tmp.path() / "ref", def, true), run_seconds);
    const auto took = std::chrono::steady_clock::now() - t0;
    ASSERT_TRUE(ref.exited && ref.status == 0);
    const std::map<std::string, std::string> complete = tree(tmp.path() / "ref" / "work");
    ASSERT_EQ(complete.size(), 5u);
    for (const char* name : outputs) ASSERT_NE(complete.at(name), old.at(name));
    const std::map<std::string, std::string> nothing = {{"big.d", def}};

    std::mt19937 rng(seed_or(20261222u));
    const long long span = std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 3 / 2 + 1;
    int none_left = 0, all_left = 0, finished = 0, killed = 0, mixed = 0, temporaries = 0;
    // One run killed after wait_us microseconds.
    auto kill_one = [&](std::size_t i, long long wait_us) {
        const int sig = any_signals[i % std::size(any_signals)];
        const fs::path root = tmp.path() / std::to_string(i);
        const pid_t pid = test_support::tool_start(spec_in(root, def, true));
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(wait_us));
        ::kill(pid, sig);
        const test_support::tool_result r = test_support::tool_wait(pid, run_seconds);
        const std::map<std::string, std::string> left = tree(root / "work");
        SCOPED_TRACE("case " + std::to_string(i) + ", " + strsignal(sig));
        ASSERT_FALSE(r.timed_out);
        // Whatever happened, no name holds a part of a file.
        bool any_old = false, any_new = false;
        for (const auto& [name, bytes] : left) {
            if (name == "big.d") {
                EXPECT_EQ(bytes, def) << "the definition changed";
                continue;
            }
            const auto is_output = std::find(std::begin(outputs), std::end(outputs), name) != std::end(outputs);
            if (is_output) {
                if (bytes == old.at(name)) any_old = true;
                else if (bytes == complete.at(name)) any_new = true;
                else ADD_FAILURE() << name << " holds " << bytes.size() << " bytes, neither its old text nor its new";
                continue;
            }
            // Only a signal that nothing catches, in the middle of the
            // commit, leaves a temporary, and only a complete one.
            if (is_temporary(name)) {
                ++temporaries;
                EXPECT_TRUE(uncaught(sig)) << "temporary " << name << " left";
                bool whole = false;
                for (const char* o : outputs) whole = whole || bytes == complete.at(o);
                EXPECT_TRUE(whole) << "temporary " << name << " is not complete";
            } else {
                ADD_FAILURE() << "a file that is no output: " << name;
            }
        }
        // Whatever this run left, the next run of the same outputs succeeds
        // and leaves nothing but them: it deletes the temporaries no living
        // run holds.
        const auto check_next_run = [&] {
            const test_support::tool_result next = test_support::run_tool(spec_in(root, def, false), run_seconds);
            EXPECT_TRUE(next.exited && next.status == 0) << "the next run failed";
            EXPECT_TRUE(tree(root / "work") == complete) << "the next run left more or less than its outputs";
        };
        if (r.exited) {
            // The signal came too late, or it was the break key: a complete run.
            EXPECT_EQ(r.status, 0);
            EXPECT_TRUE(left == complete) << "a finished run without all of its outputs";
            ++finished;
            return;
        }
        EXPECT_EQ(r.signal, sig) << "ended by another signal than the one it got";
        if (uncaught(sig)) {
            // Nothing could be deleted: each name is its old or its new file.
            ++killed;
            for (const char* o : outputs) EXPECT_EQ(left.count(o), 1u) << o << " is gone after " << strsignal(sig);
            if (any_old && any_new) ++mixed;
            check_next_run();
            return;
        }
        // A termination signal (or the break key where it is none) deletes
        // the outputs the run has begun, which are the first ones; those
        // not begun yet keep their old text. Or it comes after the commit,
        // which it never splits.
        if (left == nothing) ++none_left;
        else if (left == complete) ++all_left;
        else if (any_new) ADD_FAILURE() << "a run ended by a signal left some new outputs and not others";
        else {
            bool begun = true;
            for (const char* o : outputs) {
                if (left.count(o) != 0) begun = false;
                else if (!begun) ADD_FAILURE() << o << " is gone but an output before it is not";
            }
        }
    };
    const std::size_t cases = cases_or(100);
    for (std::size_t i = 0; i < cases; ++i)
        kill_one(i, static_cast<long long>(rng() % static_cast<std::uint32_t>(span)));
    // On a busy machine the reference run can take far longer than the
    // others, and every kill may then come after the end: a few more runs
    // are killed early, until one is caught at work.
    for (std::size_t i = cases; none_left == 0 && i < cases + 40; ++i)
        kill_one(i, static_cast<long long>(rng() % static_cast<std::uint32_t>(span / 8 + 1)));
    // The moments must reach the run while it works, or this proves little.
    EXPECT_GT(none_left, 0);
    RecordProperty("none_left", none_left);
    RecordProperty("all_left", all_left);
    RecordProperty("finished", finished);
    RecordProperty("killed", killed);
    RecordProperty("killed_mid_commit", mixed);
    RecordProperty("temporaries_left", temporaries);
}

TEST(robust, recgen_killed_at_the_key_wait_leaves_no_output_and_the_terminal_as_it_was) {
    no_core_files();
    test_support::scratch_dir tmp("robust");
    const std::vector<std::string> env = tool_environment();
    for (const int sig : ending_signals) {
        SCOPED_TRACE(strsignal(sig));
        int master = -1;
        ASSERT_NO_FATAL_FAILURE(open_pty(master));
        const std::string slave = ::ptsname(master);
        const int term = ::open(slave.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(term, 0);
        termios before{};
        ASSERT_EQ(::tcgetattr(term, &before), 0);
        ASSERT_NE(before.c_lflag & ICANON, 0u);

        const fs::path root = tmp.path() / std::to_string(sig);
        fs::create_directories(root / "work");
        write_file(root / "work" / "cust.d", "name typ=st20\nindexes\nbyname\nkeys\nname index=nosuch fld=name\ncode\n");
        test_support::tool_spec spec;
        spec.argv = {std::string(TOOL_DIR) + "/recgen", "cust"};
        spec.env = env;
        spec.dir = (root / "work").string();
        spec.in = slave;  // the keys come from the terminal
        spec.out = (root / "stdout").string();
        spec.err = (root / "stderr").string();
        const pid_t pid = test_support::tool_start(spec);
        ASSERT_GT(pid, 0);

        // Waiting for a key: the prompt is out and the terminal in key mode.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run_seconds);
        termios during{};
        for (;;) {
            ::tcgetattr(term, &during);
            if (read_file(root / "stderr").find(key_prompt) != std::string::npos && (during.c_lflag & ICANON) == 0)
                break;
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "never reached the key wait";
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ::kill(pid, sig);
        const test_support::tool_result r = test_support::tool_wait(pid, run_seconds);
        EXPECT_FALSE(r.exited);
        EXPECT_EQ(r.signal, sig);
        termios after{};
        ASSERT_EQ(::tcgetattr(term, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal was left in key mode";
        const std::map<std::string, std::string> left = tree(root / "work");
        EXPECT_EQ(left.size(), 1u) << "outputs left behind";
        ::close(term);
        ::close(master);
    }
}

TEST(robust, recgen_under_a_file_size_limit_fails_with_its_message_and_leaves_nothing) {
    std::vector<sample> inputs = golden_inputs("recgen", ".d");
    ASSERT_FALSE(inputs.empty());
    inputs.push_back({"big.d", long_definition()});
    test_support::scratch_dir tmp("robust");
    mutator m(seed_or(20261223u), {"indexes\r\n", "keys\r\n", "code\r\n", "fld=", "typ=st"});
    std::mt19937 rng(seed_or(20261223u));
    static const long long limits[] = {0, 512, 1024, 2048, 4096, 8192, 65536};

    // Each input twice: without a limit, and under one.
    const std::size_t cases = cases_or(120);
    std::vector<job> jobs(2 * cases);
    for (std::size_t i = 0; i < cases; ++i) {
        const sample& s = inputs[i % inputs.size()];
        const std::string input = rng() % 2 == 0 ? s.bytes : m.mutate(s.bytes);
        for (int limited = 0; limited < 2; ++limited) {
            job& j = jobs[2 * i + static_cast<std::size_t>(limited)];
            j.root = tmp.path() / (std::to_string(i) + (limited ? "-limited" : ""));
            j.input_name = s.name;
            j.input = input;
            j.argv = {std::string(TOOL_DIR) + "/recgen", base_of(s.name)};
            if (limited) j.file_limit = limits[rng() % std::size(limits)];
        }
    }
    run_all(jobs);

    int failures = 0, cut = 0;
    for (std::size_t i = 0; i < cases; ++i) {
        const job& free_run = jobs[2 * i];
        const job& j = jobs[2 * i + 1];
        std::ostringstream why;
        if (!j.exited) {
            why << not_ended(j);
        } else {
            const std::map<std::string, std::string> full = tree(work_dir(free_run));
            const std::map<std::string, std::string> left = tree(work_dir(j));
            // Only what the run writes is held to the limit; the input is
            // only read, and may be larger.
            bool fits = true;
            for (const auto& [name, bytes] : full)
                if (name != j.input_name && static_cast<long long>(bytes.size()) > j.file_limit) fits = false;
            const bool must_pass = free_run.status == 0 && fits;
            if (must_pass) {
                if (j.status != 0 || left != full) why << "a run whose outputs fit the limit did not pass\n";
            } else {
                if (j.status != 1) why << "exit status " << j.status << ", expected 1\n";
                if (left.size() != 1 || left.count(j.input_name) == 0) why << "outputs left behind\n";
                // The message, unless the limit cut the transcript itself.
                const bool whole = static_cast<long long>(j.err.size()) + 200 < j.file_limit;
                if (free_run.status == 0 && whole && j.err.find("? Error writing output file\n") == std::string::npos)
                    why << "no write error reported\n";
                if (free_run.status == 0) ++cut;
            }
        }
        const std::string text = why.str();
        if (text.empty()) continue;
        if (++failures > detailed_failures) continue;
        ADD_FAILURE() << "case " << i << " (limit " << j.file_limit << " bytes, input kept as "
                      << keep_failure("recgen-limit", i, j) << "):\n" << text << "transcript:\n" << show(j.err, 2000);
    }
    EXPECT_EQ(failures, 0) << "cases that failed";
    EXPECT_GT(cut, 0) << "no run reached its limit";
    RecordProperty("cut_by_the_limit", cut);
}

TEST(robust, a_run_blocked_after_its_banner_shows_it_on_a_terminal) {
    test_support::scratch_dir tmp("robust");
    const fs::path work = tmp.path() / "work";
    fs::create_directories(work);
    // Opening a FIFO without a writer blocks: the run stops after its banner.
    ASSERT_EQ(::mkfifo((work / "cust.d").c_str(), 0600), 0);
    int master = -1;
    ASSERT_NO_FATAL_FAILURE(open_pty(master));
    test_support::tool_spec spec;
    spec.argv = {std::string(TOOL_DIR) + "/recgen", "cust"};
    spec.env = tool_environment();
    spec.dir = work.string();
    spec.out = (tmp.path() / "stdout").string();
    spec.err_tty = ::ptsname(master);
    const pid_t pid = test_support::tool_start(spec);
    ASSERT_GT(pid, 0);

    std::string shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (shown.size() < recgen_banner.size() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n > 0) shown.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::kill(pid, SIGTERM);
    const test_support::tool_result r = test_support::tool_wait(pid, run_seconds);
    EXPECT_EQ(r.signal, SIGTERM);
    EXPECT_EQ(shown, recgen_banner) << "the banner did not show while the run was blocked";
    ::close(master);
}

// ---- diagsift --------------------------------------------------------------

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Whether diagsift must fail on a log: some line, as the stream reader hands
// it over, is one its line test marks.
bool log_has_bad_line(const fs::path& log) {
    iol_file f;
    iol_clear(&f);
    if (iol_openr(&f, log.c_str()) < 0) return false;
    std::string line;
    bool bad = false;
    while (!bad && iol_getline(&f, line, SIZE_MAX) > 0) {
        // A NUL byte is tested as a blank.
        std::replace(line.begin(), line.end(), '\0', ' ');
        bad = diag_isbad(line.c_str()) != 0;
    }
    iol_close(&f);
    return bad;
}

// A run is judged by what must hold of any run: the status its line test
// gives the log, the banner first, a clean log showing nothing else, a
// failing one ending with the report on the file, and the log untouched.
std::string judge_diagsift(const job& j) {
    std::ostringstream why;
    if (!j.exited) return not_ended(j);
    const fs::path log = j.root / "log-copy";
    write_file(log, j.input);
    const int status = log_has_bad_line(log) ? 1 : 0;
    fs::remove(log);
    if (j.status != status) why << "exit status " << j.status << ", expected " << status << '\n';
    if (!j.out.empty()) why << "standard output not empty: " << show(j.out) << '\n';
    if (j.err.rfind(diagsift_banner, 0) != 0) why << "transcript does not start with the banner\n";
    // The message may start anywhere on a row (a listed line without its
    // own end) and wrap; the file line always stands on a row of its own.
    std::string flat = j.err;
    flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
    const std::string file_line = "\n  File: " + upper(j.input_name) + "\n";
    if (status == 0 && j.err != diagsift_banner) why << "a clean log shows more than the banner\n";
    if (status == 1 && (flat.find("? Error(s)/unacceptable warning(s) encountered  File: ") ==
                            std::string::npos ||
                        j.err.size() < file_line.size() ||
                        j.err.compare(j.err.size() - file_line.size(), file_line.size(), file_line) != 0))
        why << "the transcript does not end with the report on the file\n";
    const std::map<std::string, std::string> files = tree(work_dir(j));
    if (files.size() != 1 || files.count(j.input_name) == 0 || files.at(j.input_name) != j.input)
        why << "the directory holds more or less than the unchanged log\n";
    return why.str();
}

TEST(robust, diagsift_fails_exactly_on_a_marked_line) {
    const std::vector<sample> inputs = golden_inputs("diagsift", "");
    ASSERT_FALSE(inputs.empty());
    test_support::scratch_dir tmp("robust");

    mutator m(seed_or(19931221u), {"Error", "Warning", "Error messages:    None", "Error messages:   None",
                          "Warning messages:  None", "Warning messages: None",
                          "Call to function with no prototype", "Warning: use /e with TLINK",
                          "Warning ", "Error X.C 1: ", "\r\nWarning X.C 2: Possibly incorrect assignment\r\n"});
    const std::vector<job> jobs = run_mutations("diagsift", inputs, m, cases_or(240), tmp.path(),
                                                [](const sample& s) { return s.name; });
    const std::size_t clean = judge_all("diagsift", jobs, judge_diagsift);
    EXPECT_GT(clean, 0u);
    EXPECT_GT(jobs.size() - clean, 0u);
}

}  // namespace
