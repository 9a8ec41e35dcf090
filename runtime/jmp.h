// Program frame: start-up, shutdown, break hooks, the exit hook and fatal exit.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Shared hook type: no arguments, 16-bit answer.
using jmp_fn = std::int16_t (*)();

// Set to 1 by the break handler (SIGINT); only jmp_brkhit clears it.
extern volatile std::sig_atomic_t jmp_brkflag;

// Run last by jmp_term, at most once in a run; the window system stores its
// root-window teardown here.
extern jmp_fn jmp_exithook;

// Break hooks and console; then winstart, when given: a tool that links the
// window classes hands over win_start, which creates the root window and
// registers its teardown as the exit hook. A tool without windows passes
// nothing and so links no window code.
void jmp_init(void (*winstart)() = nullptr);
// Break hooks restored, event source shut down, exit hook run (once).
void jmp_term();
// The end of a failed run: out_abandon (the run's outputs deleted before any
// signal action is put back), then jmp_term, then exit status 1.
[[noreturn]] void jmp_abort();
// The message as one console line, then jmp_abort.
[[noreturn]] void jmp_fatal(const char* message);

void jmp_hookbrk();
void jmp_unhookbrk();
std::int16_t jmp_brkhit();
std::int16_t jmp_brkchk();
std::int16_t jmp_nop();
void jmp_ignore(const void* p);

// ---- --help and --version ------------------------------------------------------
// The two answers every Linux command gives. A tool's main calls jmp_stdargs
// first, before jmp_init; no command line a tool took before can mean either
// (no definition or log file name begins with "--").

// What a tool tells about itself.
struct jmp_about {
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

// When the only argument is "--help" or "--version", answers on standard
// output and ends the program with status 0; with status 1 and "? Error
// writing output" when standard output does not take it. Otherwise does
// nothing.
//   --help:    the usage text, an empty line, "Options:" and the options
//              (--help and --version last), an empty line, and the manual
//              pages to read ("man 1 <name>", and "man 5 <format_page>"
//              where there is one).
//   --version: "<name> (<package>) <version>", the banner line where there
//              is one, and the copyright and licence line.
void jmp_stdargs(int argc, char** argv, const jmp_about& about);

// ---- Linux options -------------------------------------------------------------
// The options a tool takes on Linux stand before its positional arguments:
// "--name", "--name=VALUE" or "--name VALUE" for one that takes a value,
// "-x" for its one-letter form, and "--" ends them. Only a word that begins
// with "--", or that is exactly a known one-letter form, is an option; any
// other word (a lone "-", a name such as "-x.d") is the first positional
// argument, so every command line the tools took before means what it did.

struct jmp_opt {
    const char* name;     // the long name without its "--"
    char letter = 0;      // the one-letter form, or 0 for none
    bool value = false;   // whether it takes a value
};

// What jmp_options found: the index of the first positional argument (argc
// when there is none), or first = -1 and the message to report ("Unknown
// option --x", "Option --x needs a value", "Option --x takes no value").
struct jmp_optresult {
    int first = 1;
    std::string error;
};

// Walks argv from argv[1], calling take(option, value) for each option in
// order (value null for one without); take answers false to reject the
// value, which ends the walk with "Invalid value for option --x".
template <class F>
jmp_optresult jmp_options(int argc, char** argv, std::span<const jmp_opt> opts, F&& take);

// The positional arguments as a tool's argument vector of old: argv[0], then
// argv[first..], and a null pointer after them (so the new argc is one less
// than its size). The strings stay those of argv.
std::vector<char*> jmp_positional(int argc, char** argv, int first);

// ---- module state ------------------------------------------------------------
// Every module that keeps global state registers one reset that puts it back
// to how a process starts, with a static jmp_resetter in its own file;
// jmp_reset runs them all, in the order of registration. A process that
// runs more than one tool session (the tests) starts each with it.

class jmp_resetter {
public:
    // Links itself at the end of the list: registering allocates nothing
    // and calls nothing, so a tool's start pays almost nothing for it.
    explicit jmp_resetter(void (*reset)());
    jmp_resetter(const jmp_resetter&) = delete;
    jmp_resetter& operator=(const jmp_resetter&) = delete;

private:
    friend void jmp_reset();
    void (*const reset_)();
    mutable const jmp_resetter* next_ = nullptr;
};
void jmp_reset();

// ---- allocation ----------------------------------------------------------------
// Every allocation that a tool reports as "? Out of memory ..." goes through
// these: none throws, each answers failure both when the system has no memory
// and when the test seam's countdown says this allocation fails.

// True when the next allocation must be taken as failed (test seam).
bool jmp_allocfault();

// A new value-initialised object, or null.
template <class T>
std::unique_ptr<T> jmp_new() {
    if (jmp_allocfault()) return nullptr;
    return std::unique_ptr<T>(new (std::nothrow) T());
}

// An array of n default-initialised elements, or null.
template <class T>
std::unique_ptr<T[]> jmp_newarr(std::size_t n) {
    if (jmp_allocfault()) return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// A buffer of n bytes, or null.
inline std::unique_ptr<char[]> jmp_newbuf(std::size_t n) { return jmp_newarr<char>(n); }

// Runs an allocating step and answers whether it had the memory, without
// asking the test seam: the step is not counted by the fault countdown. For
// an allocation whose failure no tool reports (a speed-up, a list of names
// for the platform), or where the seam has been asked already (jmp_adopt,
// after jmp_new).
template <class F>
bool jmp_try_uncounted(F&& step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

// The same for an allocation that a tool reports as "? Out of memory ...":
// the test seam is asked first and counts it as one allocation, so that a
// test reaches every reported failure through the countdown.
template <class F>
bool jmp_try(F&& step) {
    return !jmp_allocfault() && jmp_try_uncounted(std::forward<F>(step));
}

// Room for n elements (n characters of a string); false when there is none.
// What the container holds is kept either way.
template <class C>
bool jmp_reserve(C& c, std::size_t n) {
    if (n <= c.capacity()) return true;
    return jmp_try([&] { c.reserve(n); });
}

// Adds a copy of value at the end; false when there is no memory for it.
template <class T>
bool jmp_push(std::vector<T>& v, const T& value) {
    return jmp_try([&] { v.push_back(value); });
}

// Hands a record that was just allocated to the list that owns it; null
// when there is no memory for its place in the list (the record is freed).
template <class T>
typename std::unique_ptr<T>::pointer jmp_adopt(std::vector<std::unique_ptr<T>>& list,
                                              std::unique_ptr<T> rec) {
    const auto p = rec.get();
    if (!rec || !jmp_try_uncounted([&] { list.push_back(std::move(rec)); })) return nullptr;
    return p;
}

// A new value-initialised record at the end of a list that owns its records,
// or null when there is no memory for it.
template <class T>
T* jmp_append(std::vector<std::unique_ptr<T>>& list) {
    return jmp_adopt(list, jmp_new<T>());
}

// The same for a list that holds its records itself, in place (a deque: a
// record never moves once it is there, and thousands of them take a few
// allocations rather than one each).
template <class T>
T* jmp_append(std::deque<T>& list) {
    T* rec = nullptr;
    if (!jmp_try([&] { rec = &list.emplace_back(); })) return nullptr;
    return rec;
}

// ---- templates ---------------------------------------------------------------------

template <class F>
jmp_optresult jmp_options(int argc, char** argv, std::span<const jmp_opt> opts, F&& take) {
    const auto refused = [](std::string message) { return jmp_optresult{-1, std::move(message)}; };
    int i = 1;
    for (; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--") {
            ++i;
            break;
        }
        const jmp_opt* found = nullptr;
        const char* value = nullptr;
        bool inline_value = false;
        if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
            const std::size_t eq = word.find('=');
            const std::string name = word.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            for (const jmp_opt& o : opts)
                if (name == o.name) found = &o;
            if (found == nullptr) return refused("Unknown option --" + name);
            if (eq != std::string::npos) {
                inline_value = true;
                value = argv[i] + eq + 1;
            }
        } else if (word.size() == 2 && word[0] == '-') {
            for (const jmp_opt& o : opts)
                if (o.letter != 0 && word[1] == o.letter) found = &o;
            if (found == nullptr) break;  // a positional argument such as "-"
        } else {
            break;
        }
        const std::string shown = std::string("--") + found->name;
        if (found->value && value == nullptr) {
            if (i + 1 >= argc) return refused("Option " + shown + " needs a value");
            value = argv[++i];
        } else if (!found->value && inline_value) {
            return refused("Option " + shown + " takes no value");
        }
        if (!take(*found, value)) return refused("Invalid value for option " + shown);
    }
    return jmp_optresult{i, {}};
}
