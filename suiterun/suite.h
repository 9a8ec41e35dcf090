// suiterun: compiles the library's test programs one by one with an outside
// compiler, runs each program and checks its exit status, asking the
// operator whether to go on when one fails. The exit status tells a batch
// job whether every test passed.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// Banner line 1, and the usage text (one entry a line, "" an empty line).
extern const char suite_banner[];
constexpr int suite_usagelines = 21;
extern const char* const suite_usagetext[suite_usagelines];

// Room in the built-in list.
constexpr std::uint16_t suite_automax = 30;

extern const char* suite_cc;       // the compiler command
extern const char* suite_model;    // the memory-model letter
extern bool suite_useauto;   // "+" or "*": the built-in list is tested
extern bool suite_onlyauto;  // "*": only the built-in list is tested
extern std::array<const char*, suite_automax> suite_auto;  // the built-in list
extern std::uint16_t suite_nauto;    // entries used in suite_auto
extern bool suite_failed;            // a test failed: the exit status is 1

// Linux additions. With --keep-going a test that fails for any reason is
// reported, counted and cleaned up, and the run goes on without a question
// (and no stop waits for a key); --timeout=SECONDS limits each compile and
// each test program (0: no limit).
extern bool suite_keepgoing;
extern int suite_timeout;
struct suite_tally {
    int passed = 0;   // test programs that ended with status 0
    int failed = 0;   // tests that failed, whatever the reason
    int skipped = 0;  // files skipped by their marker
};
extern suite_tally suite_count;
constexpr int suite_optionlines = 2;
extern const char* const suite_optiontext[suite_optionlines];

// The whole run; returns its exit status. Every stop ends the program with
// status 1.
int suite_main(int argc, char** argv);
// The options before the arguments; the index of the first argument. An
// option that is not known or has a bad value ends the run with "? " and
// the message, status 1.
int suite_options(int argc, char** argv);
// The checks and set-up of the command line.
void suite_args(int argc, char** argv);
// The built-in list: add a name, ask whether a path's file name is in it,
// test every entry in order.
void suite_addauto(const char* name);
bool suite_inauto(const char* path);
void suite_runauto();
// One test of a source file.
void suite_test(std::string name);
// What the skip check found: the marker in the first 50 lines of the file,
// or not; with --keep-going, a file that could not be read (the test has
// failed).
enum class suite_marker { absent, found, unreadable };
suite_marker suite_skipchk(const char* name);
// Every matching file of a wildcard, every name of a list file.
void suite_scan(const char* wildcard);
void suite_list(const char* name);
// The usage text, status 1 without a key wait.
[[noreturn]] void suite_usage();
// The message, a key wait, status 1.
[[noreturn]] void suite_stop(const char* message);
