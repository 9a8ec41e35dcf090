// suiterun: the run, one test, the skip marker, the built-in list and the
// two multi-file sources. Names are upper-cased, as DOS showed them; the
// platform finds the files on disk ignoring case, and the compiler is handed
// the source's name as it is stored, since it does not fold case itself.
#include "suite.h"

#include <cstring>
#include <vector>

#include "dir.h"
#include "plat.h"
#include "runtime.h"
#include "win.h"

const char* suite_cc = nullptr;
const char* suite_model = nullptr;
std::int16_t suite_useauto = 0;
std::int16_t suite_onlyauto = 0;
std::array<const char*, suite_automax> suite_auto{};
std::uint16_t suite_nauto = 0;
std::int16_t suite_failed = 0;

namespace {

// Lines of the skip check that are searched for the marker.
constexpr int suite_skiplines = 50;

// Upper-cases the text in place (it stops at a NUL byte, as the text does).
void upper(std::string& s) { str_upr(s.data()); }

// Runs a program and answers how it ended; the console takes the cursor
// over again afterwards, since the program wrote to the screen.
plat_exit suite_spawn(const std::vector<std::string>& argv, bool here_first) {
    const plat_exit e = plat_run(argv, here_first);
    vid_sync();
    return e;
}

bool suite_ok(const plat_exit& e) { return e.status == 0 && e.signal == 0; }

void suite_reset() {
    suite_cc = nullptr;
    suite_model = nullptr;
    suite_useauto = 0;
    suite_onlyauto = 0;
    suite_auto.fill(nullptr);
    suite_nauto = 0;
    suite_failed = 0;
}

const jmp_resetter suite_resetter{suite_reset};

}  // namespace

void suite_stop(const char* message) {
    vid_putline(message);
    if (key_ready() != 0) key_wait();
    key_wait();
    jmp_abort();
}

const char suite_banner[] = "SUITERUN 1.1 - Compile and execute test programs";

const char* const suite_usagetext[suite_usagelines] = {
    "",
    "Usage: SUITERUN <bcc|tcc> <l|h> <+|-|*> <file|wildcard|@filelist>",
    "",
    "         <bcc|tcc>   - Compiler command to use.",
    "         <l|h>       - Large or huge memory model.",
    "         <+|-|*>     - <+> use built in program list first.",
    "                       <-> do not use built in program list.",
    "                       <*> use only built in program list.",
    "         <file>      - A single source file to use.",
    "         <wildcard>  - Wildcard giving source files to use.",
    "         <@filelist> - File with list of source files to use.",
    "",
    "    If built in program list is used then files in <wildcard>",
    "    and <@filelist> will be skipped if they also occur in the",
    "    built in list.  Any source file with \"SKIPSUITERUN\" in the",
    "    first 50 lines will always be skipped.",
    "",
    "    The last arg is not required if <*> is used.",
    "",
    "    All source files in <file>, <wildcard> or <@filelist> must",
    "    be in the current directory.",
};

void suite_usage() {
    for (const char* line : suite_usagetext) {
        if (*line == '\0') vid_nl();
        else vid_putline(line);
    }
    jmp_abort();
}

void suite_addauto(const char* name) {
    if (suite_nauto >= suite_automax) suite_stop("? Out of space in auto list");
    suite_auto[suite_nauto++] = name;
}

std::int16_t suite_inauto(const char* path) {
    const char* name = path + str_fnpos(path);
    for (std::uint16_t i = 0; i < suite_nauto; ++i)
        if (str_eq(name, suite_auto[i]) != 0) return 1;
    return 0;
}

void suite_runauto() {
    for (std::uint16_t i = 0; i < suite_nauto; ++i) suite_test(suite_auto[i]);
}

void suite_args(int argc, char** argv) {
    const int count = argc - 1;
    if (count < 3) suite_usage();
    suite_failed = 0;
    suite_cc = argv[1];
    suite_model = argv[2];
    suite_useauto = (str_eq(argv[3], "+") != 0 || str_eq(argv[3], "*") != 0) ? 1 : 0;
    suite_onlyauto = str_eq(argv[3], "*");
    if (count != (suite_onlyauto != 0 ? 3 : 4)) suite_usage();

    suite_nauto = 0;
    for (const char* name : {"STRTST.C", "NUMTST.C", "VIDTST.C", "JMPTST.C", "DT4TST.C", "DFMTST.C",
                             "IOLTST.C", "LSTTST.C", "LLSTST.C", "IPSTST.C", "OTLTST.C", "WINTST.C"})
        suite_addauto(name);
}

std::int16_t suite_skipchk(const char* name) {
    iol_file in;
    iol_clear(&in);
    if (iol_openr(&in, name) <= 0) suite_stop("? Can't open file");
    std::string line;
    std::int16_t found = 0;
    for (int count = 1;; ++count) {
        // A source line is searched as its 140-byte buffer holds it: its
        // first 139 bytes.
        const std::int64_t n = iol_getline(&in, line, 139);
        if (n < 0) {
            iol_close(&in);
            suite_stop("? Error reading input file");
        }
        if (n == 0 || count > suite_skiplines) break;
        if (str_str(line.c_str(), "SKIPSUITERUN") != nullptr) {
            vid_putline("% File contains \"SKIPSUITERUN\"...");
            found = 1;
            break;
        }
    }
    iol_close(&in);
    return found;
}

void suite_test(std::string name) {
    upper(name);
    vid_nl();
    vid_puts("Testing ");
    vid_putline(name.c_str());

    if (jmp_brkhit() != 0) suite_stop("? Operator requested abort");
    if (suite_skipchk(name.c_str()) != 0) return;

    const char* ext = str_str(name.c_str(), ".C");
    if (ext == nullptr) suite_stop("? Can't find extension in source file name");
    const std::string stem = name.substr(0, static_cast<std::size_t>(ext - name.c_str()));
    const std::string obj = stem + ".OBJ";
    const std::string exe = stem + ".EXE";
    plat_remove(obj.c_str());
    plat_remove(exe.c_str());

    // The compiler is handed the name as it is stored on disk; one that
    // begins with '-' would be taken for a switch, so it goes as "./-...".
    std::string source = plat_resolve(name.c_str());
    if (!source.empty() && source[0] == '-') source = "./" + source;
    const plat_exit cc = suite_spawn({suite_cc, std::string("-m") + suite_model, "-K",
                                      "-I\\bc\\include;..\\h", "-L\\bc\\lib;..\\src", source,
                                      "gl2.lib", "gl1.lib", "gl0.lib"},
                                     false);
    if (!cc.started) suite_stop("? Couldn't spawn compile subprocess");
    if (!suite_ok(cc)) suite_stop("? Compiler generated error return");

    if (!plat_exists(exe.c_str())) suite_stop("? .EXE file not found");
    const plat_exit run = suite_spawn({exe}, true);
    if (!run.started) suite_stop("? Couldn't spawn test subprocess");
    if (!suite_ok(run)) {
        suite_failed = 1;
        vid_putline("? Test process generated error status return");
        vid_putline("(SUITERUN.EXE will generate an error return when it exits");
        vid_putline("regardless of how you answer the following question)");
        vid_puts("Do you wish to test more programs (Y/N)? ");
        const std::uint16_t key = key_wait();
        vid_putc(key);
        vid_nl();
        if (key != 'Y' && key != 'y') suite_stop("? Operator requested immediate abort");
    }

    plat_remove(obj.c_str());
    plat_remove(exe.c_str());
}

void suite_scan(const char* wildcard) {
    std::string all = wildcard;
    upper(all);
    const std::string pattern = all.substr(str_fnpos(all.c_str()));

    dir_scan scan;
    dir_open(&scan, all.c_str(), 0);
    std::string path;
    for (;;) {
        // A walk cut short would pass for a clean run, so it stops instead.
        if (dir_next(&scan, pattern.c_str()) != 0) suite_stop("? Out of memory");
        if (scan.done != 0) break;
        dir_path(&scan, path);
        plat_given_add(path.c_str());
        upper(path);
        if (suite_useauto != 0 && suite_inauto(path.c_str()) != 0) continue;
        suite_test(path);
    }
}

void suite_list(const char* name) {
    iol_file in;
    iol_clear(&in);
    if (iol_openr(&in, name) <= 0) suite_stop("? Can't open list file");
    std::string line;
    for (;;) {
        const std::int64_t n = iol_getline(&in, line, SIZE_MAX);
        if (n == 0) break;
        if (n < 0) {
            iol_close(&in);
            suite_stop("? Error reading list file");
        }
        str_trim(line.data(), nullptr);
        line.resize(std::strlen(line.c_str()));
        plat_given_add(line.c_str());
        upper(line);
        if (suite_useauto != 0 && suite_inauto(line.c_str()) != 0) continue;
        suite_test(line);
    }
    iol_close(&in);
}

int suite_main(int argc, char** argv) {
    jmp_init(win_start);
    vid_putline(suite_banner);
    vid_putline("Provided as is, without warranty of any kind.");
    suite_args(argc, argv);

    if (suite_useauto != 0) suite_runauto();
    if (suite_onlyauto == 0) {
        // Names are upper-cased as DOS showed them; the name as the user
        // typed it is still the file that is meant.
        const char* last = argv[4];
        plat_given_add(last[0] == '@' ? last + 1 : last);
        if (last[0] == '@') suite_list(last + 1);
        else if (str_haswild(last) != 0) suite_scan(last);
        else suite_test(last);
    }

    vid_nl();
    vid_putline(suite_failed != 0 ? "??? One or more test programs generated errors"
                                  : "All test programs completed without error");
    jmp_term();
    return suite_failed;
}
