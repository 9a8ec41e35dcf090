// Converter frame: start, file names, opening, the error report, abandoning
// a run, closing, and the checked writes into the outputs.

#include <cassert>
#include <cstdarg>
#include <cstdio>

#include "gen.h"
#include "plat.h"
#include "runtime.h"

const char gen_notice[] = "Provided as is, without warranty of any kind.";

gen_profile gen_profile_recgen() {
    return gen_profile{
        "RECGEN V1.1(106) - DDF Input file conversion",
        gen_notice,
        "Usage: recgen <basename>",
        ".d",
        {".dh", ".da", ".dx", ".di"},
        nullptr,
        false,
        false,
    };
}

gen_profile gen_profile_pagegen(void (*stdclasses)()) {
    return gen_profile{
        "PAGEGEN V1.1(111) - PDF Input file conversion",
        gen_notice,
        "Usage: pagegen <basename>",
        ".p",
        {".ph", ".pa", ".px", ".pi"},
        stdclasses,
        true,
        true,
    };
}

const gen_profile* gen_prof = nullptr;
std::string gen_base;
std::string gen_inname;
std::string gen_outname[gen_noutputs];
iol_file gen_input;
std::FILE* gen_output[gen_noutputs] = {nullptr, nullptr, nullptr, nullptr};

namespace {

// Outputs that exist on disk because this run created them. An output stays
// here after gen_close has closed it, until the whole close succeeded, so that
// a failed close still deletes every output.
bool gen_created[gen_noutputs] = {false, false, false, false};

const char* const gen_openmsg[gen_noutputs] = {
    "? Error opening output header file",
    "? Error opening output memory allocation file",
    "? Error opening output external memory allocation file",
    "? Error opening output initialization file",
};

const char gen_writemsg[] = "? Error writing output file";

}  // namespace

void gen_start(const gen_profile& profile) {
    gen_prof = &profile;
    jmp_init();
    if (profile.stdclasses != nullptr) profile.stdclasses();
    vid_putline(profile.banner);
    vid_putline(profile.notice);
}

int gen_main(const gen_profile& profile, int argc, char** argv, void (*driver)()) {
    gen_start(profile);
    gen_open(argc, argv);
    driver();
    gen_close();
    jmp_term();
    return 0;
}

void gen_usage() {
    vid_putline(gen_prof->usage);
    jmp_abort();
}

void gen_open(int argc, char** argv) {
    if (argc != 2) gen_usage();

    gen_base = argv[1];
    gen_inname = gen_base + gen_prof->inext;
    gen_lineno = 0;
    gen_rawmode = false;
    gen_eof = false;
    gen_line[0] = '\0';
    gen_cursor = gen_line;
    for (int i = 0; i < gen_noutputs; ++i) {
        gen_outname[i] = gen_base + gen_prof->outext[i];
        gen_output[i] = nullptr;
        gen_created[i] = false;
    }

    iol_clear(&gen_input);
    if (iol_openr(&gen_input, gen_inname.c_str()) < 0) jmp_fatal("? Error opening input file");

    for (int i = 0; i < gen_noutputs; ++i) {
        std::FILE* f = std::fopen(gen_outname[i].c_str(), "w");
        if (f == nullptr) gen_error(gen_openmsg[i]);
        gen_output[i] = f;
        gen_created[i] = true;
    }
}

void gen_close() {
    iol_close(&gen_input);
    for (int i = 0; i < gen_noutputs; ++i) {
        std::FILE* f = gen_output[i];
        gen_output[i] = nullptr;
        if (f == nullptr) continue;
        const bool failed = std::ferror(f) != 0;
        if (std::fclose(f) != 0 || failed) gen_error(gen_writemsg);
    }
    for (bool& c : gen_created) c = false;
}

void gen_error(const char* message) {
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

void gen_abandon() {
    iol_close(&gen_input);
    for (int i = 0; i < gen_noutputs; ++i) {
        if (gen_output[i] != nullptr) {
            std::fclose(gen_output[i]);  // the file goes anyway
            gen_output[i] = nullptr;
        }
        if (gen_created[i]) {
            plat_remove(gen_outname[i].c_str());
            gen_created[i] = false;
        }
    }
    jmp_abort();
}

namespace {

std::FILE* gen_stream(gen_outfile out) {
    assert(out >= 0 && out < gen_noutputs && gen_output[out] != nullptr);
    return gen_output[out];
}

}  // namespace

void gen_printf(gen_outfile out, const char* format, ...) {
    std::FILE* f = gen_stream(out);
    std::va_list args;
    va_start(args, format);
    const int r = std::vfprintf(f, format, args);
    va_end(args);
    if (r < 0 || std::ferror(f) != 0) gen_error(gen_writemsg);
}

void gen_puts(gen_outfile out, const char* text) {
    std::FILE* f = gen_stream(out);
    if (std::fputs(text, f) < 0 || std::ferror(f) != 0) gen_error(gen_writemsg);
}
