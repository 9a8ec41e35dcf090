// The inputs of scripts/bench, written to a file:
//   bench_inputs log SIZE BAD FILE     a compiler log of about SIZE bytes,
//                                      BAD of its lines errors, spread evenly
//   bench_inputs dense SIZE FILE       a clean log of about SIZE bytes in which
//                                      every line holds a word of diagsift's
//                                      texts (accepted warnings, summaries)
//   bench_inputs gcclog SIZE FILE      a log of a make build with gcc of about
//                                      SIZE bytes: long command lines, and a
//                                      warning with its notes every 4 MB
//   bench_inputs line SIZE FILE        a log that is one line of SIZE bytes,
//                                      an error at its very end
//   bench_inputs ddf FIELDS FILE       a record definition of FIELDS fields
//                                      and FIELDS/10 keys of 10 fld= each
//   bench_inputs ddfline SIZE FILE     a small definition with one comment
//                                      line of SIZE bytes
//   bench_inputs page ITEMS FILE       a page definition of ITEMS items with
//                                      search keys and tables (bench_page.h)
// The same arguments always give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_page.h"

namespace {

class out_file {
public:
    explicit out_file(const char* name) : f_(std::fopen(name, "wb")) {
        if (f_ == nullptr) {
            std::perror(name);
            std::exit(1);
        }
    }
    ~out_file() {
        if (std::fclose(f_) != 0) {
            std::perror("close");
            std::exit(1);
        }
    }
    out_file(const out_file&) = delete;
    out_file& operator=(const out_file&) = delete;
    void put(const std::string& s) {
        if (std::fwrite(s.data(), 1, s.size(), f_) != s.size()) {
            std::perror("write");
            std::exit(1);
        }
        written_ += s.size();
    }
    std::uint64_t written() const { return written_; }

private:
    std::FILE* f_;
    std::uint64_t written_ = 0;
};

// One compiler run over a source file, as a make of the period logs it:
// banners, the file name, now and then an accepted warning, the summaries.
std::string unit(unsigned i) {
    static const char* const names[] = {"CUSTPAGE", "CUSTREC", "ORDERS", "INVOICE",
                                        "MAINMENU", "REPORTS", "DATEUTIL", "KEYS"};
    static const char* const funcs[] = {"edit", "show", "find", "load", "save", "next", "prev", "main"};
    const std::string n = std::string(names[i % 8]) + std::to_string(i % 97);
    std::string s = "        bcc -c -ml " + n + ".c\r\n";
    s += "Borland C++  Version 3.1 Copyright (c) 1992 Borland International\r\n";
    s += n + ".c:\r\n";
    if (i % 3 == 0)
        s += "Warning " + n + ".c " + std::to_string(100 + i % 900) +
             ": Call to function with no prototype in function " + funcs[i % 8] + "\r\n";
    s += "        Available memory " + std::to_string(400000 + (i * 7919u) % 99999u) + "\r\n";
    if (i % 5 == 0) {
        s += "        tlink /c c0l " + n + ",app,,cl\r\n";
        s += "Turbo Link  Version 5.1 Copyright (c) 1992 Borland International\r\n";
        s += "Warning: use /e with TLINK to obtain debug information\r\n";
    }
    if (i % 7 == 0) {
        s += "        tasm /mx " + n + ".asm\r\n";
        s += "Turbo Assembler  Version 3.1  Copyright (c) 1988, 1992 Borland International\r\n";
        s += "Assembling file:   " + n + ".ASM\r\n";
        s += "Error messages:    None\r\nWarning messages:  None\r\n";
        s += "Passes:            1\r\nRemaining memory:  411k\r\n";
    }
    return s;
}

void write_log(std::uint64_t size, std::uint64_t bad, const char* name) {
    out_file out(name);
    const std::string error = "Error CUSTPAGE.C 140: Undefined symbol 'cust_key' in function cust_find\r\n";
    // Units are written until the size is reached; a bad line goes in
    // whenever the share of the size written so far calls for one more.
    std::uint64_t put_bad = 0;
    for (unsigned i = 0; out.written() < size; ++i) {
        out.put(unit(i));
        if (bad > 0 && put_bad < bad && out.written() * bad >= (put_bad + 1) * size) {
            out.put(error);
            ++put_bad;
        }
    }
    while (put_bad < bad) {
        out.put(error);
        ++put_bad;
    }
}

// A log as keyword-dense as a clean one can be: every line is an accepted
// warning or a clean summary of the old compilers.
void write_dense(std::uint64_t size, const char* name) {
    out_file out(name);
    static const char* const funcs[] = {"edit", "show", "find", "load", "save", "next", "prev", "main"};
    for (unsigned i = 0; out.written() < size; ++i) {
        out.put("Warning CUSTPAGE" + std::to_string(i % 97) + ".c " + std::to_string(100 + i % 900) +
                ": Call to function with no prototype in function " + funcs[i % 8] + "\r\n");
        out.put("Warning: use /e with TLINK to obtain debug information\r\n");
        out.put("Error messages:    None\r\n");
        out.put("Warning messages:  None\r\n");
    }
}

// One unit of a make build with gcc, as CMake's makefiles log it.
std::string gcc_unit(unsigned i) {
    const std::string module = "module" + std::to_string(i % 37);
    const std::string file = "file" + std::to_string(i % 1009);
    const std::string src = "/home/dev/project/src/" + module + "/" + file + ".c";
    const std::string obj = "CMakeFiles/app.dir/" + module + "/" + file + ".c.o";
    std::string s;
    if (i % 50 == 0)
        s += "make[2]: Entering directory '/home/dev/project/build/" + module + "'\n";
    s += "[" + std::to_string(i % 100) + "%] Building C object src/" + obj + "\n";
    s += "cd /home/dev/project/build/src && /usr/bin/cc -DAPP_VERSION=\\\"2.4.1\\\" -DHAVE_CONFIG_H "
         "-D_GNU_SOURCE -D_FILE_OFFSET_BITS=64 -I/home/dev/project/include -I/home/dev/project/build/generated "
         "-I/home/dev/project/src/" + module + " -I/home/dev/project/third_party/zlib/include "
         "-I/home/dev/project/third_party/yaml/include -isystem /usr/include/glib-2.0 "
         "-isystem /usr/lib/x86_64-linux-gnu/glib-2.0/include -O2 -g -DNDEBUG -std=gnu11 -fPIC "
         "-Wall -Wextra -Wconversion -Wshadow -Wno-unused-parameter -Wformat=2 -fstack-protector-strong "
         "-ffunction-sections -fdata-sections -MD -MT src/" + obj + " -MF " + obj + ".d -o " + obj +
         " -c " + src + "\n";
    if (i % 50 == 49)
        s += "make[2]: Leaving directory '/home/dev/project/build/" + module + "'\n";
    return s;
}

void write_gcclog(std::uint64_t size, const char* name) {
    out_file out(name);
    std::uint64_t next_warning = 4000000;
    for (unsigned i = 0; out.written() < size; ++i) {
        out.put(gcc_unit(i));
        if (out.written() >= next_warning) {
            next_warning += 4000000;
            out.put("/home/dev/project/src/module3/file7.c: In function \u2018parse_entry\u2019:\n"
                    "/home/dev/project/src/module3/file7.c:212:17: warning: conversion from \u2018long "
                    "int\u2019 to \u2018int\u2019 may change value [-Wconversion]\n"
                    "  212 |         int n = strtol(text, &end, 10);\n"
                    "      |                 ^~~~~~\n"
                    "/home/dev/project/src/module3/file7.c:180:12: note: declared here\n");
        }
    }
}

void write_line(std::uint64_t size, const char* name) {
    out_file out(name);
    const std::string chunk(1 << 20, 'x');
    const std::string end = " Error LONG.C 1: Line too long\r\n";
    std::uint64_t left = size > end.size() ? size - end.size() : 0;
    while (left > 0) {
        const std::uint64_t n = left < chunk.size() ? left : chunk.size();
        out.put(chunk.substr(0, n));
        left -= n;
    }
    out.put(end);
}

void write_ddf(unsigned fields, const char* name) {
    out_file out(name);
    out.put("prefix=bench\r\nfile=\"bench.dat\"\r\ndesc=\"generated record\"\r\n");
    for (unsigned i = 0; i < fields; ++i) out.put("field" + std::to_string(i) + " typ=ch\r\n");
    out.put("indexes\r\nmain file=\"bench.idx\"\r\nkeys\r\n");
    // Keys name fields from all over the record, so a field search that
    // walks the list goes far.
    std::uint32_t x = 12345;
    for (unsigned k = 0; k < fields / 10; ++k) {
        std::string line = "key" + std::to_string(k) + " index=main";
        for (int j = 0; j < 10; ++j) {
            x = x * 1103515245u + 12345u;
            line += " fld=field" + std::to_string((x >> 8) % fields);
        }
        out.put(line + "\r\n");
    }
    out.put("code\r\nint bench_loaded = 1;\r\n");
}

void write_ddfline(std::uint64_t size, const char* name) {
    out_file out(name);
    out.put("prefix=big\r\nname typ=st20\r\n");
    out.put("! ");
    const std::string chunk(1 << 20, 'c');
    for (std::uint64_t left = size; left > 0;) {
        const std::uint64_t n = left < chunk.size() ? left : chunk.size();
        out.put(chunk.substr(0, n));
        left -= n;
    }
    out.put("\r\ncode2 typ=ch\r\nindexes\r\nix\r\nkeys\r\nk index=ix fld=name\r\ncode\r\n");
}

void write_page(int items, const char* name) {
    out_file out(name);
    out.put(bench_page(items));
}

std::uint64_t number(const char* text) { return std::strtoull(text, nullptr, 10); }

int usage() {
    std::fputs("usage: bench_inputs log SIZE BAD FILE | dense SIZE FILE | gcclog SIZE FILE | line SIZE FILE\n"
               "                    | ddf FIELDS FILE | ddfline SIZE FILE | page ITEMS FILE\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string what = argv[1];
    if (what == "log" && argc == 5) write_log(number(argv[2]), number(argv[3]), argv[4]);
    else if (what == "dense" && argc == 4) write_dense(number(argv[2]), argv[3]);
    else if (what == "gcclog" && argc == 4) write_gcclog(number(argv[2]), argv[3]);
    else if (what == "line" && argc == 4) write_line(number(argv[2]), argv[3]);
    else if (what == "ddf" && argc == 4) write_ddf(static_cast<unsigned>(number(argv[2])), argv[3]);
    else if (what == "ddfline" && argc == 4) write_ddfline(number(argv[2]), argv[3]);
    else if (what == "page" && argc == 4) write_page(static_cast<int>(number(argv[2])), argv[3]);
    else return usage();
    return 0;
}
