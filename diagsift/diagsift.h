// diagsift: scans a file of captured compiler messages for errors and for
// warnings other than the accepted ones. A clean file ends with status 0;
// otherwise the offending lines are listed, the operator is asked for a key
// and the run ends with status 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The file name from the command line, upper-cased, as the messages show it.
extern std::string diag_file;
// Unacceptable lines seen so far; it stops at its maximum instead of
// wrapping, so a huge failing log can never count as clean.
extern std::int16_t diag_count;

// Banner line 1, and the usage text (one entry a line, "" an empty line).
extern const char diag_banner[];
constexpr int diag_usagelines = 5;
extern const char* const diag_usagetext[diag_usagelines];

// The line test over a stream of any size, in memory that does not grow with
// a line's length. Bytes are fed in pieces as the stream hands them over;
// lines end after LF or byte 138, and the end of the input ends the last
// one. Every byte of every line is tested, by a search over each piece
// rather than line by line. For each unacceptable line, report gets the
// bytes of it that are held (its first diag_hold bytes, NUL bytes shown as
// blanks), the line's whole length and its last byte.
constexpr std::size_t diag_hold = 65536 + 2;  // 64 KiB, and room for a CR LF
class diag_sifter {
public:
    // held may be changed by the report; it is dropped afterwards.
    using report_fn = void (*)(void* context, std::string& held, std::int64_t length,
                               std::uint8_t last);
    diag_sifter(report_fn report, void* context) : report_(report), context_(context) {}
    void feed(const std::uint8_t* data, std::size_t n);
    void end();  // the input has ended

private:
    void start_line();
    void test_join(const std::uint8_t* head, std::size_t n);
    void carry(const std::uint8_t* from, std::size_t n);
    void finish(const std::uint8_t* from, std::size_t n);

    report_fn report_;
    void* context_;
    bool open_ = false;        // a line is under way from an earlier piece
    std::uint8_t flags_ = 0;   // texts seen in it so far
    std::int64_t length_ = 0;  // its bytes so far
    std::string held_;         // its first diag_hold bytes
    std::string tail_;         // its last bytes, where a text may go on in the next piece
};

// The search for the places where a text can start goes 64 bytes a step
// where the processor has 256-bit vectors, 32 with 128-bit ones, else one;
// the widest there is is taken at start. A test takes each in turn; false
// when this build or processor lacks that width.
int diag_search_width();
bool diag_set_search_width(int width);

// The whole run; returns the exit status of a clean file (0). Every failure
// ends the program with status 1.
int diag_main(int argc, char** argv);
// 1 when the line reports an error or an unaccepted warning, else 0.
std::int16_t diag_isbad(const char* line);
// The message, "  File: " and the name, a key wait, status 1.
[[noreturn]] void diag_fail(const char* message);
// The usage text, status 1 without a key wait.
[[noreturn]] void diag_usage();
