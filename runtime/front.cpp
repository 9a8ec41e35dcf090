// Front end: --help and --version, the option parser, the banner, the names
// a run shows and the report lines every tool writes.
#include "front.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "jmp.h"
#include "plat.h"
#include "state.h"
#include "vid.h"

// The package and version come from the build (the project's own version).
#ifndef FRONT_PACKAGE
#define FRONT_PACKAGE "pctools"
#endif
#ifndef FRONT_VERSION
#define FRONT_VERSION "0"
#endif

const char front_notice[] = "Provided as is, without warranty of any kind.";

bool front_batch = false;

// front_warntake picks its action by position in this table, so the order is fixed: 0 shows, 1
// hides, 2 turns warnings into failures. Reordering the entries would swap their effects, and
// front_warnhelp follows the same order.
const front_opt front_warnopts[3] = {
    {"warnings"},
    {"no-warnings"},
    {"warnings-as-errors"},
};

const char* const front_warnhelp[3] = {
    "  --warnings           show warnings (--batch shows them too)",
    "  --no-warnings        show no warnings",
    "  --warnings-as-errors a warning fails the run as an error does",
};

namespace {

// The tool's name, recorded once by front_stdargs; a process that runs tool
// sessions without it (the tests) gets argv[0]'s in front_options.
std::string front_toolname;
// The name front_headat puts at the start of a report. Until front_setname has run it is empty,
// and a report line then begins with ": error: ".
std::string front_shown;
// front_warntake sets one of these two and clears the other, so they are never both true and the
// later of --warnings and --no-warnings wins.
bool front_warnon = false;
bool front_warnoff = false;
bool front_werror = false;
// Counts hidden warnings too, since front_warnat adds to it before deciding whether to print.
std::uint32_t front_warnings = 0;

// Puts the state back to its starting values so that a second tool session in one process inherits
// nothing from the first. With the tool name cleared, front_options falls back to argv[0] again. A
// new static variable here needs its own line in this function.
void front_reset() {
    front_toolname.clear();
    front_batch = false;
    front_shown.clear();
    front_warnon = false;
    front_warnoff = false;
    front_werror = false;
    front_warnings = 0;
}
const state_resetter front_resetter{front_reset};

// Writes text to standard output; false when it did not all go out.
bool front_outtext(const char* text) {
    const std::size_t n = std::strlen(text);
    return plat_write(1, text, n) == static_cast<long>(n);
}

}  // namespace

// ---- --help and --version ------------------------------------------------------

void front_stdargs(int argc, char** argv, const front_about& about) {
    front_toolname = about.name;
    // With further arguments beside it, --help is not answered here; it reaches front_options like
    // any other word and is accepted only if the tool lists it.
    if (argc != 2) return;
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    if (!help && std::strcmp(argv[1], "--version") != 0) return;
    // Only the descriptors and the broken-pipe rule of the platform start:
    // the console, the keys and the window system stay untouched.
    plat_start();
    bool ok = true;
    // After the first failed write ok stays false and the short circuit skips every later write,
    // so one test at the end covers the whole text.
    const auto put = [&ok](const char* text) { ok = ok && front_outtext(text); };
    if (help) {
        for (const char* line : about.usage) {
            put(line);
            put("\n");
        }
        put("\nOptions:\n");
        for (const char* line : about.options) {
            put(line);
            put("\n");
        }
        put("  --help               show this help and exit\n");
        put("  --version            show the version and exit\n");
        put("\nManual pages: man 1 ");
        put(about.name);
        if (about.format_page != nullptr) {
            put(", man 5 ");
            put(about.format_page);
        }
        put("\n");
    } else {
        put(about.name);
        put(" (" FRONT_PACKAGE ") " FRONT_VERSION "\n");
        if (about.banner != nullptr) {
            put(about.banner);
            put("\n");
        }
        put("Copyright (c) 2026 The pctools developers. License: MIT; there is no warranty.\n");
    }
    if (!ok) {
        static const char message[] = "? Error writing output\n";
        plat_write(2, message, sizeof message - 1);
        std::exit(1);
    }
    std::exit(0);
}

// ---- Linux options -------------------------------------------------------------

front_optresult front_options(int argc, char** argv, std::span<const front_opt> opts, front_take take,
                              void* context) {
    if (front_toolname.empty() && argc > 0 && argv[0] != nullptr) {
        const std::string_view self = argv[0];
        // For "/usr/bin/recgen" the last slash is at 8 and the name starts at 9. Without a slash
        // rfind gives npos, and npos + 1 wraps to 0, which keeps the whole word.
        front_toolname = self.substr(self.rfind('/') + 1);
    }
    const auto refused = [](std::string message) { return front_optresult{-1, std::move(message)}; };
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            // Steps past the "--" itself, so that the index returned is that of the word after it.
            ++i;
            break;
        }
        const front_opt* found = nullptr;
        const char* value = nullptr;
        bool inline_value = false;
        if (word.size() > 2 && word.starts_with("--")) {
            const std::size_t eq = word.find('=');
            // eq counts from the start of the word, hence the 2 taken off: in "--log=x" it is 5,
            // the name is the 3 characters "log", and the value starts at index 6.
            const std::string_view name = word.substr(2, eq == std::string_view::npos ? word.npos : eq - 2);
            for (const front_opt& o : opts)
                if (name == o.name) found = &o;
            if (found == nullptr) return refused("unrecognized option '--" + std::string(name) + "'");
            if (eq != std::string_view::npos) {
                // Kept apart from value so that a value attached to an option that takes none can
                // be refused. "--name=" yields an empty string, not null, so it counts as a value
                // and the next word is left alone.
                inline_value = true;
                value = argv[i] + eq + 1;
            }
        } else if (word.size() == 2 && word[0] == '-') {
            for (const front_opt& o : opts)
                if (o.letter != 0 && word[1] == o.letter) found = &o;
            if (found == nullptr) break;  // a positional argument such as "-"
        } else {
            break;
        }
        // Messages use the long name even when the one-letter form was typed.
        const std::string shown = std::string("'--") + found->name + "'";
        if (found->value && value == nullptr) {
            if (i + 1 >= argc) return refused("option " + shown + " requires a value");
            // The next word is taken whatever it looks like, even "--" or another option's name.
            value = argv[++i];
        } else if (!found->value && inline_value) {
            return refused("option " + shown + " doesn't allow a value");
        }
        // Options are applied as they are met, so those before a refused word have already taken
        // effect when the error is returned.
        if (!take(context, *found, value))
            return refused("invalid value '" + std::string(value != nullptr ? value : "") + "' for option " + shown);
    }
    return front_optresult{i, {}};
}

void front_optfail(const front_optresult& refused) {
    vid_putline((front_toolname + ": " + refused.error).c_str());
    jmp_fatal(("Try '" + front_toolname + " --help' for more information.").c_str());
}

// first must be a valid index: a refused result carries -1, which would read before argv, so the
// caller handles the refusal first. argv[0] is read unchecked, so argc must be at least 1.
std::vector<char*> front_positional(int argc, char** argv, int first) {
    std::vector<char*> v;
    v.push_back(argv[0]);
    for (int i = first; i < argc; ++i) v.push_back(argv[i]);
    v.push_back(nullptr);
    return v;
}

// ---- banner and names ------------------------------------------------------------

void front_banner(const char* banner) {
    vid_putline(banner);
    vid_putline(front_notice);
}

std::string front_basename(const char* arg, const char* ext) {
    const std::size_t n = std::strlen(arg);
    const std::size_t e = std::strlen(ext);
    // An argument no longer than the extension stays whole, so ".d" never becomes an empty name.
    // "part.D" with ".d" compares the 2 characters from index 4 and goes on to the file test.
    if (n <= e || strncasecmp(arg + n - e, ext, e) != 0) return arg;
    if (plat_exists((std::string(arg) + ext).c_str())) return arg;
    return std::string(arg, n - e);
}

void front_setname(std::string_view input, std::string_view source_name) {
    // The text is copied, so the caller's strings need not outlive the call.
    front_shown = source_name.empty() ? input : source_name;
}

const std::string& front_name() { return front_shown; }

// ---- report lines ------------------------------------------------------------------

void front_say(std::string_view text) { plat_render(text.data(), text.size()); }

void front_sayglyphs(const void* bytes, std::size_t n) { plat_render(bytes, n); }

void front_endline() { plat_render_newline(); }

namespace {

void front_saynum(std::int64_t n) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion always fits.
    // No NUL is written; the length is passed instead.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    plat_render(digits, static_cast<std::size_t>(end - digits));
}

void front_headat(std::string_view file, std::int32_t line, front_kind kind) {
    // Indexed by the value of front_kind, so the order must match that enumeration.
    static constexpr const char* kinds[] = {": error: ", ": warning: ", ": note: "};
    front_say(file);
    if (line != 0) {
        front_say(":");
        front_saynum(line);
    }
    front_say(kinds[static_cast<int>(kind)]);
}

// The message without the "? " of the console form.
std::string_view front_bare(std::string_view message) {
    return message.starts_with("? ") ? message.substr(2) : message;
}

}  // namespace

void front_head(front_kind kind, std::int32_t line) { front_headat(front_shown, line, kind); }

void front_reportat(std::string_view file, std::int32_t line, front_kind kind, std::string_view message) {
    front_headat(file, line, kind);
    front_say(front_bare(message));
    front_endline();
}

void front_reportwhy(std::string_view message, const char* reason) {
    front_head(front_kind::error, 0);
    front_say(front_bare(message));
    if (reason != nullptr) {
        front_say(": ");
        front_say(reason);
    }
    front_endline();
}

void front_report(front_kind kind, std::int32_t line, std::string_view message) {
    front_reportat(front_shown, line, kind, message);
}

// ---- warnings and notes --------------------------------------------------------------

bool front_warntake(const front_opt& option) {
    // Compares names, not addresses, so a tool may hold copies of these entries in its own option
    // table.
    if (std::strcmp(option.name, front_warnopts[0].name) == 0) {
        front_warnon = true;
        front_warnoff = false;
    } else if (std::strcmp(option.name, front_warnopts[1].name) == 0) {
        front_warnoff = true;
        front_warnon = false;
    } else if (std::strcmp(option.name, front_warnopts[2].name) == 0) {
        front_werror = true;
    } else {
        return false;
    }
    return true;
}

// --no-warnings outranks --batch here, whichever came first.
bool front_warnshown() { return !front_warnoff && (front_batch || front_warnon); }

void front_warnat(std::string_view file, std::int32_t line, std::string_view message) {
    ++front_warnings;
    // With --warnings-as-errors the line is printed even under --no-warnings, so a run that fails
    // by a warning shows which one.
    if (front_warnshown() || front_werror) front_reportat(file, line, front_kind::warning, message);
}

void front_warn(std::int32_t line, std::string_view message) { front_warnat(front_shown, line, message); }

bool front_warnerrors() { return front_werror; }

// The answer can change with each warning, so it is final only once the last one has been
// reported.
bool front_warnfailed() { return front_werror && front_warnings > 0; }

void front_note(std::int32_t line, std::string_view message) {
    // Depends on front_batch alone: --warnings does not bring notes out and --no-warnings does not
    // hide them.
    if (front_batch) front_report(front_kind::note, line, message);
}
