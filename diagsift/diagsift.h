// diagsift: scans a file of captured compiler messages for errors and for
// warnings other than the accepted ones. A clean file ends with status 0;
// otherwise the offending lines are listed, the operator is asked for a key
// and the run ends with status 1.
#pragma once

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

// The whole run; returns the exit status of a clean file (0). Every failure
// ends the program with status 1.
int diag_main(int argc, char** argv);
// 1 when the line reports an error or an unaccepted warning, else 0.
std::int16_t diag_isbad(const char* line);
// The message, "  File: " and the name, a key wait, status 1.
[[noreturn]] void diag_fail(const char* message);
// The usage text, status 1 without a key wait.
[[noreturn]] void diag_usage();
