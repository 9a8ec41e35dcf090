// Whole runs of the real tools on mutated inputs. The golden inputs of recgen
// and diagsift are changed by a seeded generator (byte flips, lost and
// doubled lines, truncation, inserted continuation marks, comment marks,
// quotes, Ctrl-Z, byte 138, control bytes, over-long lines), and each tool
// runs on each result in a fresh directory with standard input at its end.
// Whatever the input, a run must end by itself with status 0 or 1, print
// nothing on standard output, start its transcript with the banner, and
// leave either all of its outputs (status 0) or none (status 1) with a
// diagnostic at the end of the report. diagsift must list exactly the lines
// its rule marks.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "test_files.h"

#include "diag_model.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr int run_seconds = 20;      // a run still going after this hangs
constexpr int parallel_runs = 8;
constexpr int detailed_failures = 8;  // cases explained in full per test

const std::string recgen_banner =
    "RECGEN V1.1(106) - DDF Input file conversion\n"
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
    const std::string out = (j.root / "stdout").string();
    const std::string err = (j.root / "stderr").string();
    const std::string work = work_dir(j).string();
    std::vector<char*> av, ev;
    for (const auto& a : j.argv) av.push_back(const_cast<char*>(a.c_str()));
    av.push_back(nullptr);
    for (const auto& e : env) ev.push_back(const_cast<char*>(e.c_str()));
    ev.push_back(nullptr);

    const pid_t pid = fork();
    if (pid != 0) return pid;
    auto reopen = [](const char* name, int flags, int fd) {
        const int h = open(name, flags, 0666);
        if (h < 0) _exit(126);
        if (h != fd) {
            dup2(h, fd);
            close(h);
        }
    };
    if (chdir(work.c_str()) != 0) _exit(126);
    reopen("/dev/null", O_RDONLY, 0);
    reopen(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 1);
    reopen(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 2);
    // The alarm outlives the exec: a run that never ends is killed by it.
    alarm(run_seconds);
    execve(av[0], av.data(), ev.data());
    _exit(127);
}

// Runs every job, a few at a time.
void run_all(std::vector<job>& jobs) {
    const std::vector<std::string> env = tool_environment();
    std::map<pid_t, job*> running;
    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < parallel_runs) {
            job& j = jobs[next++];
            fs::create_directories(work_dir(j));
            write_file(work_dir(j) / j.input_name, j.input);
            const pid_t pid = start(j, env);
            ASSERT_GT(pid, 0) << "fork failed";
            running[pid] = &j;
        }
        int wstatus = 0;
        const pid_t pid = waitpid(-1, &wstatus, 0);
        if (pid < 0) {
            ASSERT_EQ(errno, EINTR) << "waitpid failed";
            continue;
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        job& j = *it->second;
        running.erase(it);
        if (WIFEXITED(wstatus)) {
            j.exited = true;
            j.status = WEXITSTATUS(wstatus);
        } else if (WIFSIGNALED(wstatus)) {
            j.signal = WTERMSIG(wstatus);
        }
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

// ---- what the console shows ------------------------------------------------

// Code page 437, byte to Unicode code point; NUL shows as a blank.
constexpr char32_t cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void put_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The transcript of console output off a terminal, on a screen 80 columns
// wide: every byte but BS, LF, VT, FF and CR is a glyph, the cursor wraps at
// once after the last column, LF goes one row down in the same column, CR
// back to the first, and BS and FF move it without showing anything.
class console_model {
public:
    void put(unsigned char b) {
        switch (b) {
        case 8:
            if (col_ > 0) --col_;
            return;
        case 10:
            text_ += '\n';
            return;
        case 11:
            return;
        case 12:
            if (col_ < 79) ++col_;
            return;
        case 13:
            col_ = 0;
            return;
        default:
            put_utf8(text_, cp437[b]);
            if (++col_ == 80) {
                col_ = 0;
                text_ += '\n';
            }
        }
    }
    void puts(const std::string& s) {
        for (const char c : s) put(static_cast<unsigned char>(c));
    }
    void putline(const std::string& s) {
        puts(s);
        puts("\r\n");
    }
    const std::string& text() const { return text_; }

private:
    std::string text_;
    int col_ = 0;
};

// ---- recgen ----------------------------------------------------------------

std::string base_of(const std::string& name) { return fs::path(name).stem().string(); }

// What is wrong with one recgen run, or "".
std::string judge_recgen(const job& j) {
    std::ostringstream why;
    if (!j.exited) {
        why << (j.signal == SIGALRM ? "did not end within the time limit" : "killed by signal ")
            << (j.signal == SIGALRM ? "" : strsignal(j.signal)) << '\n';
        return why.str();
    }
    if (j.status != 0 && j.status != 1) why << "exit status " << j.status << '\n';
    if (!j.out.empty()) why << "standard output not empty: " << show(j.out) << '\n';
    if (j.err.rfind(recgen_banner, 0) != 0) why << "transcript does not start with the banner\n";

    const std::string base = base_of(j.input_name);
    const std::map<std::string, std::string> files = tree(work_dir(j));
    if (files.count(j.input_name) == 0 || files.at(j.input_name) != j.input)
        why << "the input file was changed or removed\n";
    std::set<std::string> names;
    for (const auto& [name, bytes] : files) names.insert(name);
    std::set<std::string> expect{j.input_name};
    if (j.status == 0) {
        for (const char* ext : {".dh", ".da", ".dx", ".di"}) expect.insert(base + ext);
        if (j.err != recgen_banner) why << "a successful run reported more than its banner\n";
    } else if (j.status == 1) {
        // The report: a "? " line, then, when a line had been read, the line
        // number, the line and the key prompt.
        const std::string rest = j.err.substr(std::min(j.err.size(), recgen_banner.size()));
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
    if (names != expect) {
        why << "files left:";
        for (const auto& n : names) why << ' ' << n;
        why << '\n';
    }
    return why.str();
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

TEST(robust, recgen_survives_mutated_definitions) {
    const std::vector<sample> inputs = golden_inputs("recgen", ".d");
    ASSERT_FALSE(inputs.empty());
    test_support::scratch_dir tmp("robust");

    mutator m(seed_or(20240601u), {"indexes\r\n", "keys\r\n", "code\r\n", "prefix=", "typ=", "typ=st",
                          "index=", "fld=", "fnc=", "recsiz=", "file=", "desc=", "bfac=", "mksz="});
    const std::vector<job> jobs = run_mutations("recgen", inputs, m, cases_or(320), tmp.path(),
                                                [](const sample& s) { return base_of(s.name); });
    const std::size_t passed = judge_all("recgen", jobs, judge_recgen);
    const std::size_t failed = jobs.size() - passed;
    // The mutations must reach both ends, or the test proves little.
    EXPECT_GT(passed, 0u);
    EXPECT_GT(failed, 0u);
    RecordProperty("converted", static_cast<int>(passed));
    RecordProperty("refused", static_cast<int>(failed));
}

// ---- diagsift --------------------------------------------------------------

// The lines the stream reader hands over: each ends after LF or byte 138,
// the input ends before a Ctrl-Z.
std::vector<std::string> reader_lines(const std::string& data) {
    std::vector<std::string> lines;
    std::string cur;
    for (const char c : data) {
        const auto b = static_cast<unsigned char>(c);
        if (b == 26) break;
        cur.push_back(c);
        if (b == 10 || b == 138) {
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The whole transcript diagsift must leave for a log, and its status.
std::pair<std::string, int> diagsift_expected(const std::string& name, const std::string& log) {
    console_model con;
    con.puts("DIAGSIFT 1.01 - Scan compiler output for errors\r\n");
    con.puts("Provided as is, without warranty of any kind.\r\n");
    int bad = 0;
    for (std::string line : reader_lines(log)) {
        // A NUL byte is tested and shown as a blank.
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (!diag_model_isbad(line)) continue;
        if (bad++ == 0) con.puts("\r\n");
        // The line's own end, CR LF or LF, is shown as a line end; any other
        // end (byte 138, or none) is shown as it is.
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            if (!line.empty() && line.back() == '\r') line.pop_back();
            con.putline(line);
        } else {
            con.puts(line);
        }
    }
    if (bad == 0) return {con.text(), 0};
    con.putline("? Error(s)/unacceptable warning(s) encountered");
    con.puts("  File: ");
    con.putline(upper(name));
    return {con.text(), 1};
}

std::string judge_diagsift(const job& j) {
    std::ostringstream why;
    if (!j.exited) {
        why << (j.signal == SIGALRM ? "did not end within the time limit" : "killed by signal ")
            << (j.signal == SIGALRM ? "" : strsignal(j.signal)) << '\n';
        return why.str();
    }
    const auto [transcript, status] = diagsift_expected(j.input_name, j.input);
    if (j.status != status) why << "exit status " << j.status << ", expected " << status << '\n';
    if (!j.out.empty()) why << "standard output not empty: " << show(j.out) << '\n';
    if (j.err.rfind(diagsift_banner, 0) != 0) why << "transcript does not start with the banner\n";
    if (j.err != transcript) why << "transcript differs; expected:\n" << show(transcript, 2000) << '\n';
    const std::map<std::string, std::string> files = tree(work_dir(j));
    if (files.size() != 1 || files.count(j.input_name) == 0 || files.at(j.input_name) != j.input)
        why << "the directory holds more or less than the unchanged log\n";
    return why.str();
}

TEST(robust, diagsift_lists_exactly_the_marked_lines) {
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
