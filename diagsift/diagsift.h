// diagsift: scans a file of captured compiler messages for errors and for
// warnings other than the accepted ones. A clean file ends with status 0;
// otherwise the offending lines are listed, the operator is asked for a key
// and the run ends with status 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The file name from the command line, upper-cased, as the messages show it.
extern std::string diag_file;
// Unacceptable lines seen so far; it stops at its maximum instead of
// wrapping, so a huge failing log can never count as clean.
extern std::int16_t diag_count;
// The warning texts the user accepts (--accept), besides the built-in ones.
extern std::vector<std::string> diag_accept;
// --gnu: only the forms of the Linux tools are judged, and only the texts
// of --accept accept a warning.
extern bool diag_gnu;

// Banner line 1, the usage text (one entry a line, "" an empty line) and the
// Linux options as --help lists them.
extern const char diag_banner[];
constexpr int diag_usagelines = 5;
extern const char* const diag_usagetext[diag_usagelines];
extern const std::span<const char* const> diag_optiontext;

// The line test over a stream of any size, in memory that does not grow with
// a line's length. Bytes are fed in pieces as the stream hands them over;
// lines end after LF or byte 138, and the end of the input ends the last
// one. Every byte of every line is tested, by a search over each piece
// rather than line by line. For each unacceptable line, report gets the
// bytes of it that are held (its first diag_hold bytes, NUL bytes shown as
// blanks), the line's whole length, its last byte and its number (1 for the
// first line; counted only when the sifter is asked to, else 0).
constexpr std::size_t diag_hold = 65536 + 2;  // 64 KiB, and room for a CR LF
class diag_judge;
class diag_sifter {
public:
    // held may be changed by the report; it is dropped afterwards.
    using report_fn = void (*)(std::string& held, std::int64_t length, std::uint8_t last, std::int64_t number);
    explicit diag_sifter(report_fn on_bad, bool count_lines = false);
    ~diag_sifter();
    diag_sifter(const diag_sifter&) = delete;
    diag_sifter& operator=(const diag_sifter&) = delete;
    void feed(const std::uint8_t* data, std::size_t n);
    void end();  // the input has ended

private:
    bool judge(const std::uint8_t* line, std::size_t n, std::uint16_t marks);
    void carry(const std::uint8_t* from, std::size_t n);
    void finish_open();
    void report(std::int64_t length, std::uint8_t last);
    void count_to(const std::uint8_t* d, std::size_t to);

    report_fn report_;
    bool count_lines_;
    std::unique_ptr<diag_judge> judge_;  // the exact test, for long lines and escape sequences
    bool open_ = false;        // a line is under way from an earlier piece
    std::int64_t length_ = 0;  // its bytes so far
    std::uint8_t last_ = 0;    // its last byte so far
    std::string held_;         // its first diag_hold bytes
    bool judging_ = false;     // it is longer than what is held: judge_ has all of it
    std::int64_t ends_ = 0;    // line ends before counted_ (when counting)
    std::size_t counted_ = 0;  // the bytes of the current piece counted
};

// The whole run; returns the exit status of a clean file (0). Every failure
// ends the program with status 1.
int diag_main(int argc, char** argv);
// 1 when the line reports an error or an unaccepted warning, else 0.
std::int16_t diag_isbad(const char* line);
// The message, "  File: " and the name, a key wait, status 1 (with --batch:
// "FILE: error: " and the message, no key wait).
[[noreturn]] void diag_fail(const char* message);
// The usage text, status 1 without a key wait.
[[noreturn]] void diag_usage();
