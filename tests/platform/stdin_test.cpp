// Key waits on a real standard input: ended input, files and pipes (one
// key a line), a closed descriptor and a terminal (one key a keystroke, the
// interrupt key among them), and the terminal around a program the tool
// runs. Each runs in a fresh process of this program (a death test),
// because it replaces the process's standard input.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "console_fixture.h"

namespace console_test {
namespace {

namespace fs = std::filesystem;

// Inside the child: a failed check says what failed and ends with status 3.
#define CHILD_CHECK(cond)                                                     \
    do {                                                                      \
        if (!(cond)) {                                                        \
            std::fprintf(stderr, "failed: %s (line %d)\n", #cond, __LINE__); \
            std::_Exit(3);                                                    \
        }                                                                     \
    } while (0)

class Stdin : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child process runs this again and must find the same place:
        // named after the test and this program's file, so that two builds
        // running side by side do not meet.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::size_t exe = std::hash<std::string>{}(fs::read_symlink("/proc/self/exe").string());
        dir_ = fs::temp_directory_path() /
               ("console_stdin." + std::string(info->name()) + "." + std::to_string(exe));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string file(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir_;
};

TEST_F(Stdin, DevNullAnswersEveryWaitAtOnce) {
    EXPECT_EXIT(
        {
            CHILD_CHECK(std::freopen("/dev/null", "r", stdin) != nullptr);
            jmp_init();
            const auto start = std::chrono::steady_clock::now();
            CHILD_CHECK(key_ready() == 0);
            for (int i = 0; i < 3; ++i) CHILD_CHECK(key_wait() == 0);
            CHILD_CHECK(key_ready() == 0);
            CHILD_CHECK(std::chrono::steady_clock::now() - start < std::chrono::seconds(1));
            jmp_term();
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(std::string()));
}

TEST_F(Stdin, ClosedStdinIsEndedInputAndNeverReused) {
    const std::string data = file("data", "x");
    EXPECT_EXIT(
        {
            std::fclose(stdin);  // descriptor 0 is now free
            jmp_init();
            CHILD_CHECK(key_get() == 0);
            CHILD_CHECK(key_ready() == 0);
            // A file opened later does not land on the keyboard's descriptor.
            const int h = plat_open(data.c_str(), plat_open_mode::read);
            CHILD_CHECK(h > 2);
            CHILD_CHECK(key_get() == 0);
            jmp_term();
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(std::string()));
}

TEST_F(Stdin, AFileGivesOneKeyPerLineAndNoMore) {
    // Each line answers one wait with its first byte; the rest of the line
    // goes with it.
    const std::string keys = file("keys", "yes\n\nn\n\x1b[A\r\n\rx\nlast");
    EXPECT_EXIT(
        {
            CHILD_CHECK(std::freopen(keys.c_str(), "r", stdin) != nullptr);
            jmp_init();
            CHILD_CHECK(key_ready() == 1);
            CHILD_CHECK(std::ftell(stdin) == 0);  // looking consumes nothing
            CHILD_CHECK(key_wait() == 'y');
            CHILD_CHECK(std::ftell(stdin) == 4);  // the whole line, its LF included
            CHILD_CHECK(key_wait() == 13);        // an empty line is Enter
            CHILD_CHECK(key_wait() == 'n');
            // Off a terminal an escape sequence is just its first byte.
            CHILD_CHECK(key_wait() == 27);
            CHILD_CHECK(key_wait() == 13);  // CR is Enter too
            CHILD_CHECK(key_ready() == 1);
            CHILD_CHECK(key_wait() == 'l');  // a last line without LF
            CHILD_CHECK(key_ready() == 0);
            CHILD_CHECK(key_wait() == 0);
            CHILD_CHECK(key_wait() == 0);
            jmp_term();
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(std::string()));
}

TEST_F(Stdin, APipeLeavesTheRestToAChildProcess) {
    const std::string rest = (dir_ / "rest").string();
    EXPECT_EXIT(
        {
            FILE* p = ::popen("printf 'y\\nleft for the child\\n'", "r");
            CHILD_CHECK(p != nullptr);
            const std::string fd = "/dev/fd/" + std::to_string(::fileno(p));
            CHILD_CHECK(std::freopen(fd.c_str(), "r", stdin) != nullptr);
            jmp_init();
            CHILD_CHECK(key_wait() == 'y');  // the line "y"
            CHILD_CHECK(std::system(("cat > '" + rest + "'").c_str()) == 0);
            CHILD_CHECK(key_wait() == 0);
            jmp_term();
            std::exit(0);
        },
        testing::ExitedWithCode(0), testing::Eq(std::string()));
    std::ifstream in(rest, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "left for the child\n");
}

// The terminal's settings as stty shows them (stty reads its standard
// input, which is the terminal under test).
std::string stty_settings() {
    FILE* p = ::popen("stty -a", "r");
    if (p == nullptr) return std::string();
    std::string s;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) s.append(buf, n);
    ::pclose(p);
    return s;
}

bool has_word(const std::string& s, const std::string& w) {
    std::istringstream in(s);
    std::string t;
    while (in >> t)
        if (t == w || t == w + ";") return true;
    return false;
}

// The terminal test's child: types keys into a pseudo-terminal that is its
// standard input, and checks what the waits give.
void terminal_child() {
    FILE* master = std::fopen("/dev/ptmx", "r+");
    CHILD_CHECK(master != nullptr);
    const int m = ::fileno(master);
    CHILD_CHECK(::grantpt(m) == 0 && ::unlockpt(m) == 0);
    CHILD_CHECK(std::freopen(::ptsname(m), "r", stdin) != nullptr);
    const std::string before = stty_settings();
    CHILD_CHECK(has_word(before, "icanon") && has_word(before, "echo"));
    jmp_init();

    // The typist: keys arrive while the program waits.
    std::thread typist([master] {
        auto type = [master](const char* bytes, std::size_t n, int pause_ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
            std::fwrite(bytes, 1, n, master);
            std::fflush(master);
        };
        type("\x1b[A", 3, 50);     // Up, in one piece
        type("\x1b", 1, 50);       // Down, split in two
        type("[B", 2, 1);
        type("\x1b", 1, 50);       // Esc alone, then a letter much later
        type("q", 1, 400);
        type("\x1b[21~", 5, 50);   // F10
        type("\x7f", 1, 50);       // Backspace
        type("\x1b" "a", 2, 50);   // Alt-A
        type("\xc3\xa9", 2, 50);   // e acute
        // A broken character: its lead byte alone, then what was read past
        // it, in the order typed.
        type("\xe2\x82" "ab", 4, 50);
        type("\x03", 1, 50);       // the interrupt key: a key, no break
        type("\r", 1, 50);         // Enter
    });
    const std::uint16_t expected[] = {0x0B, 0x0A, 27, 'q', 0x89, 0xDC, 0xC2, 0x82, 0xE2, 0x82, 'a', 'b', 3, 13};
    for (std::uint16_t want : expected) {
        const std::uint16_t got = key_wait();
        if (got != want) {
            std::fprintf(stderr, "key 0x%x, expected 0x%x\n", got, want);
            std::_Exit(3);
        }
    }
    typist.join();
    CHILD_CHECK(jmp_brkhit() == 0);
    // The terminal is back in its own mode after each wait.
    CHILD_CHECK(stty_settings() == before);
    jmp_term();
    std::exit(0);
}

TEST_F(Stdin, ATerminalGivesOneKeyPerKeystroke) {
    FILE* probe = std::fopen("/dev/ptmx", "r+");
    if (probe == nullptr) GTEST_SKIP() << "no pseudo-terminals here";
    std::fclose(probe);
    EXPECT_EXIT(terminal_child(), testing::ExitedWithCode(0), testing::Eq(std::string()));
}

// A program run from the tool on a terminal: the terminal's mode afterwards
// is the one it had before, whatever the program left; an unattended run
// gives the program no terminal to read.
void program_child() {
    FILE* master = std::fopen("/dev/ptmx", "r+");
    CHILD_CHECK(master != nullptr);
    const int m = ::fileno(master);
    CHILD_CHECK(::grantpt(m) == 0 && ::unlockpt(m) == 0);
    CHILD_CHECK(std::freopen(::ptsname(m), "r", stdin) != nullptr);
    jmp_init();
    const std::string before = stty_settings();
    const plat_exit raw = plat_run({"stty", "raw", "-echo"});
    CHILD_CHECK(raw.started && raw.status == 0);
    CHILD_CHECK(stty_settings() == before);
    CHILD_CHECK(plat_run({"sh", "-c", "test -t 0"}).status == 0);
    CHILD_CHECK(plat_run({"sh", "-c", "test -t 0"}, {.unattended = true}).status == 1);
    jmp_term();
    std::exit(0);
}

TEST_F(Stdin, AProgramLeavesTheTerminalInItsMode) {
    FILE* probe = std::fopen("/dev/ptmx", "r+");
    if (probe == nullptr) GTEST_SKIP() << "no pseudo-terminals here";
    std::fclose(probe);
    EXPECT_EXIT(program_child(), testing::ExitedWithCode(0), testing::Eq(std::string()));
}

}  // namespace
}  // namespace console_test
