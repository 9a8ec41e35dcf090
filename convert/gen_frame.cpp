// Converter frame: start, file names, opening, the error report, abandoning
// a run, closing, and the checked writes into the outputs.

#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "gen.h"
#include "gen_linemap.h"
#include "plat.h"
#include "runtime.h"

const gen_profile* gen_prof = nullptr;
std::string gen_base;
std::string gen_inname;
std::string gen_outname[gen_noutputs];
std::string gen_includename;
iol_file gen_input;

namespace {

// The generated files, by gen_outfile: their numbers in the output module.
int gen_output[gen_noutputs];

const char* const gen_openmsg[gen_noutputs] = {
    "? Error opening output header file",
    "? Error opening output memory allocation file",
    "? Error opening output external memory allocation file",
    "? Error opening output initialization file",
};

const char gen_writemsg[] = "? Error writing output file";

// Under --batch: the report, each note that is given, and the end of the
// run; else the console report of gen_error.
struct gen_notice {
    std::int32_t line;
    std::string_view text;
};
[[noreturn]] void gen_fail(const char* message, gen_notice first, gen_notice second) {
    if (front_batch) {
        gen_batchreport(message);
        for (const gen_notice& n : {first, second})
            if (!n.text.empty()) front_note(n.line, n.text);
        gen_abandon();
    }
    gen_error(message);
}

// The last component of a path: what --output-dir puts in its directory.
std::string_view gen_leaf(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

void gen_warncheck() {
    if (!front_warnfailed()) return;
    static const char message[] = "? Warnings are treated as errors";
    if (front_batch) front_report(front_kind::error, 0, message);
    else vid_putline(message);
    gen_abandon();
}

bool gen_openinput(const std::string& name) {
    gen_lineno = 0;
    gen_firstline = 0;
    gen_lastline = 0;
    gen_wordline = 0;
    gen_valueline = 0;
    gen_rawmode = false;
    gen_eof = false;
    gen_line[0] = '\0';
    gen_cursor = gen_line;
    iol_clear(&gen_input);
    return iol_openr(&gen_input, name.c_str()) >= 0;
}

void gen_start(const gen_profile& profile) {
    gen_prof = &profile;
    if (front_batch) return;
    front_banner(profile.banner);
}

int gen_main(const gen_profile& profile, int argc, char** argv, void (*driver)()) {
    std::vector<char*> args = gen_options(profile, argc, argv);
    gen_start(profile);
    gen_open(static_cast<int>(args.size()) - 1, args.data());
    driver();
    gen_warncheck();
    gen_close();
    jmp_term();
    return 0;
}

void gen_usage() {
    vid_putline(gen_prof->usage);
    // gen_open calls this before opening the input, so there is nothing for gen_abandon to close.
    jmp_abort();
}

void gen_takename(int argc, char** argv) {
    if (argc != 2) gen_usage();
    gen_base = front_basename(argv[1], gen_prof->inext);
    gen_inname = gen_base + gen_prof->inext;
    front_setname(gen_inname, gen_srcname);
}

void gen_open(int argc, char** argv) {
    gen_takename(argc, argv);
    // With --output-dir the outputs stand in that directory under the
    // basename's last component, and the header is included by that name.
    std::string outbase = gen_base;
    if (!gen_outdir.empty())
        outbase = gen_outdir + (gen_outdir.back() == '/' ? "" : "/") + std::string(gen_leaf(gen_base));
    for (int i = 0; i < gen_noutputs; ++i) {
        gen_outname[i] = outbase + gen_prof->outext[i];
        gen_output[i] = -1;
    }
    gen_includename = gen_outdir.empty() ? gen_outname[gen_hdr]
                                         : std::string(gen_leaf(gen_outname[gen_hdr]));
    gen_map_open();

    if (!gen_openinput(gen_inname)) gen_openfail();

    // An output name that leads to the definition itself (a symbolic or a
    // hard link), or to another output, is refused with its message.
    out_input(gen_input.handle);
    for (int i = 0; i < gen_noutputs; ++i) {
        gen_output[i] = out_create(gen_outname[i].c_str());
        if (gen_output[i] >= 0) continue;
        // Under --batch the message says why, as for the input; a note says
        // which file it is where the name alone does not tell (the output
        // is the input or another output, or stands in --output-dir).
        if (!front_batch) gen_error(gen_openmsg[i]);
        const bool same = errno == EEXIST;
        const char* reason = plat_errtext();
        std::string message;
        std::string note;
        mem_try_uncounted([&] {
            message = std::string(gen_openmsg[i]) + ": " + reason;
            if (same) note = gen_outname[i] + " is the definition itself or another output";
            else if (!gen_outdir.empty()) note = "cannot create " + gen_outname[i];
        });
        gen_fail(message.empty() ? gen_openmsg[i] : message.c_str(), {0, note}, {});
    }
}

void gen_close() {
    iol_close(&gen_input);
    // All four in one step, or (failing) none.
    if (!out_commit()) gen_error(gen_writemsg);
}

void gen_error(const char* message) {
    if (front_batch) {
        gen_batchreport(message);
        gen_abandon();
    }
    vid_putline(message);
    if (gen_lineno != 0) {
        vid_puts("  in line ");
        vid_putnum(gen_lineno);
        vid_puts(":");
        vid_nl();
        vid_puts(" <");
        vid_puts(gen_line);
        vid_puts(">");
        vid_nl();
        vid_puts("Push any key to continue: ");
        key_wait();
        vid_nl();
    }
    gen_abandon();
}

void gen_error(const char* message, std::string_view note) { gen_fail(message, {gen_lastline, note}, {}); }

void gen_error(const char* message, std::string_view note, std::int32_t noteline) {
    gen_fail(message, {noteline, note}, {});
}

void gen_worderror(const char* message, std::string_view note) {
    std::string tab;
    if (!gen_rawmode) {
        if (const char* t = std::strchr(gen_line, '\t'))
            mem_try_uncounted(
                [&] { tab = "a tab at column " + std::to_string(t - gen_line + 1) + "; separate words with blanks"; });
    }
    gen_fail(message, {gen_lastline, tab}, {gen_lastline, note});
}

void gen_abandon() {
    iol_close(&gen_input);
    jmp_abort();
}

char* gen_detail::extend(gen_outfile which, std::size_t n) {
    assert(which >= 0 && which < gen_noutputs && gen_output[which] >= 0);
    if (gen_linedirs) gen_map_before(which);
    char* room = out_extend(gen_output[which], n);
    if (room == nullptr) gen_error(gen_writemsg);
    if (gen_linedirs) gen_map_room(which, room, n);
    return room;
}

void gen_map_put(gen_outfile which, const char* bytes, std::size_t n) {
    assert(which >= 0 && which < gen_noutputs && gen_output[which] >= 0);
    if (!out_write(gen_output[which], bytes, n)) gen_error(gen_writemsg);
}

namespace {

// Bytes into one output, reporting a write failure.
void gen_write(gen_outfile which, const char* text, std::size_t n) {
    assert(which >= 0 && which < gen_noutputs && gen_output[which] >= 0);
    if (gen_linedirs) gen_map_before(which);
    if (!out_write(gen_output[which], text, n)) gen_error(gen_writemsg);
    if (gen_linedirs) gen_map_wrote(which, text, n);
}

// printf's text of the format, at its length.
std::string gen_vfmt(const char* format, std::va_list args) {
    std::va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, args);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0u, '\0');
    // The extra byte is for the NUL, which lands on the string's own terminator: "%d" with 42
    // gives n = 2 and a limit of 3. A negative n leaves an empty text.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

}  // namespace

std::string gen_fmt(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::string text = gen_vfmt(format, args);
    va_end(args);
    return text;
}

void gen_printf(gen_outfile out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const std::string text = gen_vfmt(format, args);
    va_end(args);
    gen_write(out, text.data(), text.size());
}

void gen_puts(gen_outfile out, const char* text) {
    gen_write(out, text, std::char_traits<char>::length(text));
}

gen_piece::gen_piece(int number) : data_(digits_) {
    // The longest int, -2147483648, takes 11 characters; to_chars adds no NUL, so size_ alone
    // marks the end.
    size_ = static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr - digits_);
}

void gen_detail::putlong(gen_outfile which, std::initializer_list<gen_piece> pieces) {
    for (const gen_piece& p : pieces) gen_write(which, p.data(), p.size());
}
