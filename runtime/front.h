// Front end: what the command line and the reports of every tool share.
//
// A tool's main hands its description to front_stdargs (--help, --version),
// takes its Linux options with front_options, shows its banner with
// front_banner, and names the file its reports are about with front_setname.
// The reports of --batch, and the warnings and notes beside them, are lines
// of the form editors and build logs read:
//     FILE:LINE: error: MESSAGE        FILE: error: MESSAGE
//     FILE:LINE: warning: MESSAGE      FILE:LINE: note: MESSAGE
// They go straight to the console's output, never through the emulated
// screen, so that a long report line is never wrapped at the screen's width
// and an editor reads it whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- --help and --version ------------------------------------------------------

// What a tool tells about itself.
struct front_about {
    const char* name;                    // the command, as typed
    const char* banner;                  // banner line 1; null for a tool without one
    std::span<const char* const> usage;  // the usage text, one entry a line ("" empty)
    // The Linux options, one line each ("  --batch   ..."), shown by --help
    // after the usage text; empty for a tool that has none.
    std::span<const char* const> options = {};
    // The section-5 manual page of the tool's input language
    // ("pctools-recdef"), or null for a tool without one.
    const char* format_page = nullptr;
};

// When the only argument is "--help" (or "-h") or "--version", answers on standard
// output and ends the program with status 0; with status 1 and "? Error
// writing output" when standard output does not take it. Otherwise does
// nothing. A tool's main calls it first, before jmp_init: no command line a
// tool took before can mean either (no definition or log name begins "--").
// It also records about.name as the tool's name (front_tool).
//   --help:    the usage text, an empty line, "Options:" and the options
//              (--help and --version last), an empty line, and the manual
//              pages to read ("man 1 <name>", and "man 5 <format_page>").
//   --version: "<name> (<package>) <version>", the banner line where there
//              is one, and the copyright and licence line.
void front_stdargs(int argc, char** argv, const front_about& about);

// ---- Linux options -------------------------------------------------------------
// The options a tool takes on Linux stand before its positional arguments:
// "--name", "--name=VALUE" or "--name VALUE" for one that takes a value,
// "-x" for its one-letter form, and "--" ends them. Only a word that begins
// with "--", or that is exactly a known one-letter form, is an option; any
// other word (a lone "-", a name such as "-x.d") is the first positional
// argument, so every command line the tools took before means what it did.

struct front_opt {
    const char* name;     // the long name without its "--"
    char letter = 0;      // the one-letter form, or 0 for none
    bool value = false;   // whether it takes a value
};

// Takes one option (value null for one without); false rejects the value.
using front_take = bool (*)(void* context, const front_opt& option, const char* value);

// What front_options found: the index of the first positional argument
// (argc when there is none), or first = -1 and the message to report
// ("unrecognized option '--x'", "option '--x' requires a value", "option
// '--x' doesn't allow a value", "invalid value 'v' for option '--x'").
struct front_optresult {
    int first = 1;
    std::string error;
};

// Walks argv from argv[1], handing each option in order to take.
front_optresult front_options(int argc, char** argv, std::span<const front_opt> opts, front_take take,
                              void* context);

// A command line front_options refused: on the console "NAME: MESSAGE" and
// "Try 'NAME --help' for more information." (NAME: front_tool), then the
// end of a failed run (status 1).
[[noreturn]] void front_optfail(const front_optresult& refused);

// The positional arguments as a tool's argument vector of old: argv[0], then
// argv[first..], and a null pointer after them (so the new argc is one less
// than its size). The strings stay those of argv.
std::vector<char*> front_positional(int argc, char** argv, int first);

// ---- banner and names ------------------------------------------------------------

// Banner line 2 of every tool that shows a banner.
extern const char front_notice[];

// The banner line and the notice line on the console.
void front_banner(const char* banner);

// The basename of a command-line argument: the argument itself, or, when it
// ends with the input extension ext (letter case ignored) and the name with
// ext added once more does not exist, the argument without it, so that
// "recgen part.d" converts part.d while a file named part.d.d still wins.
std::string front_basename(const char* arg, const char* ext);

// The name the reports show: the --source-name when one is given (not
// empty), else the input's name as the run built it.
void front_setname(std::string_view input, std::string_view source_name = {});
const std::string& front_name();

// ---- report lines ------------------------------------------------------------------

enum class front_kind : std::uint8_t { error, warning, note };

// The head of a report line: "NAME:LINE: KIND: ", or "NAME: KIND: " when
// line is 0 (no line read). The name is the one front_setname set.
void front_head(front_kind kind, std::int32_t line);

// Pieces of a report line: text as it stands (a UTF-8 name stays itself,
// control bytes show as glyphs), bytes of an input line as the console shows
// them; and the line's end.
void front_say(std::string_view text);
void front_sayglyphs(const void* bytes, std::size_t n);
void front_endline();

// A whole report line: the head, the message (without the "? " that opens
// the console form of a message), the line end; the second names file
// instead of the name front_setname set.
void front_report(front_kind kind, std::int32_t line, std::string_view message);
void front_reportat(std::string_view file, std::int32_t line, front_kind kind, std::string_view message);

// A report about the whole file that says why it failed: "NAME: error:
// MESSAGE: REASON" (the reason as the system gives it), or without the
// reason when it is null. Nothing is allocated.
void front_reportwhy(std::string_view message, const char* reason);

// ---- warnings and notes --------------------------------------------------------------
// A tool that warns takes the three warning options among its own
// (front_warnopts, front_warntake) and reports through front_warn. Warnings
// are shown under --batch and with --warnings, never with --no-warnings;
// --warnings-as-errors makes a warning fail the run as an error does (the
// tool asks front_warnfailed at its end). Notes follow an error under --batch
// and explain what its message alone leaves open.

// --batch: no banner, no key wait, every report in the line form above.
extern bool front_batch;

extern const front_opt front_warnopts[3];
extern const char* const front_warnhelp[3];  // their --help lines

// Takes one of the three warning options; false when option is none of them.
bool front_warntake(const front_opt& option);

// Whether warnings are shown (under --batch or --warnings, and no
// --no-warnings).
bool front_warnshown();

// One warning about line (0: about the whole file), counted; shown when
// warnings are shown or --warnings-as-errors is given.
void front_warn(std::int32_t line, std::string_view message);
void front_warnat(std::string_view file, std::int32_t line, std::string_view message);

// Whether --warnings-as-errors was given, and whether the warnings so far
// fail the run by it.
bool front_warnerrors();
bool front_warnfailed();

// One note about line, shown under --batch.
void front_note(std::int32_t line, std::string_view message);
