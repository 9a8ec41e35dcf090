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
bool suite_useauto = false;
bool suite_onlyauto = false;
std::array<const char*, suite_automax> suite_auto{};
std::uint16_t suite_nauto = 0;
bool suite_failed = false;
bool suite_keepgoing = false;
int suite_timeout = 0;
suite_tally suite_count{};

namespace {

// Lines of the skip check that are searched for the marker.
constexpr int suite_skiplines = 50;

// Upper-cases the text in place (it stops at a NUL byte, as the text does).
void upper(std::string& s) { str_upr(s.data()); }

// Runs a program and answers how it ended; the console takes the cursor
// over again afterwards, since the program wrote to the screen.
plat_exit suite_spawn(const std::vector<std::string>& argv, bool here_first) {
    plat_runmode mode;
    mode.here_first = here_first;
    mode.limit_seconds = suite_timeout;
    mode.unattended = suite_keepgoing;
    // An unattended run ends at an interrupt, with the program under way.
    if (suite_keepgoing) mode.interrupt = &jmp_brkflag;
    const plat_exit e = plat_run(argv, mode);
    vid_sync();
    return e;
}

// The names of the object and program files of the test under way, which a
// termination signal deletes with the test's programs ended; a stop leaves
// them as the compiler left them, so it forgets them first.
std::vector<std::string> suite_tracked;

void suite_track(const std::string& name) {
    out_track(name.c_str());
    suite_tracked.push_back(name);
}

void suite_untrack() {
    for (const std::string& name : suite_tracked) out_untrack(name.c_str());
    suite_tracked.clear();
}

// A termination signal deletes tracked names exactly as they are, while the
// other paths find the object and program files ignoring case. So the names
// a compiler may make are all tracked: the stem with each case of the
// extension (k.obj, k.OBJ, k.Obj, ...).
void suite_track_forms(const std::string& stem, const char* ext) {
    for (unsigned form = 0; form < 8; ++form) {
        std::string name = stem + '.' + ext;
        for (unsigned i = 0; i < 3; ++i)
            if ((form & (1u << i)) != 0) name[stem.size() + 1 + i] = static_cast<char>(name[stem.size() + 1 + i] - 'a' + 'A');
        suite_track(name);
    }
}

// The files of a test that made them as it found them, tracked too when
// their stem has a case of its own.
void suite_track_made(const std::string& name) {
    const std::string made = plat_resolve(name.c_str());
    for (const std::string& known : suite_tracked)
        if (known == made) return;
    if (plat_exists(made.c_str())) suite_track(made);
}

// The message of a program ended at the time limit.
std::string suite_overtime(const char* what) {
    return std::string("? ") + what + " timed out after " + std::to_string(suite_timeout) +
           (suite_timeout == 1 ? " second" : " seconds");
}

// A test that cannot go on: with --keep-going it is reported, counted as
// failed and its object and program files (when it has them) are deleted,
// and the run goes on with the next file; otherwise the run stops here.
void suite_fail(const std::string& message, const std::string* obj = nullptr,
                const std::string* exe = nullptr) {
    if (!suite_keepgoing) suite_stop(message.c_str());
    vid_putline(message.c_str());
    suite_failed = true;
    ++suite_count.failed;
    if (obj != nullptr) plat_remove(obj->c_str());
    if (exe != nullptr) plat_remove(exe->c_str());
    suite_untrack();
}

bool suite_ok(const plat_exit& e) { return e.status == 0 && e.signal == 0; }

void suite_reset() {
    suite_cc = nullptr;
    suite_model = nullptr;
    suite_useauto = false;
    suite_onlyauto = false;
    suite_auto.fill(nullptr);
    suite_nauto = 0;
    suite_failed = false;
    suite_keepgoing = false;
    suite_timeout = 0;
    suite_count = {};
    suite_untrack();
}

const state_resetter suite_resetter{suite_reset};

}  // namespace

void suite_stop(const char* message) {
    suite_untrack();
    vid_putline(message);
    // A run that goes on by itself never waits for an operator.
    if (!suite_keepgoing) {
        if (key_ready() != 0) key_wait();
        key_wait();
    }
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

const char* const suite_optiontext[suite_optionlines] = {
    "  -k, --keep-going     no question or key wait: a failed test is counted, the run goes on",
    "  --timeout=SECONDS    a compile or test program running longer is ended (its process group)",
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

bool suite_inauto(const char* path) {
    const char* name = path + str_fnpos(path);
    for (std::uint16_t i = 0; i < suite_nauto; ++i)
        if (str_eq(name, suite_auto[i]) != 0) return true;
    return false;
}

void suite_runauto() {
    for (std::uint16_t i = 0; i < suite_nauto; ++i) suite_test(suite_auto[i]);
}

void suite_args(int argc, char** argv) {
    const int count = argc - 1;
    if (count < 3) suite_usage();
    suite_failed = false;
    suite_cc = argv[1];
    suite_model = argv[2];
    suite_useauto = str_eq(argv[3], "+") != 0 || str_eq(argv[3], "*") != 0;
    suite_onlyauto = str_eq(argv[3], "*") != 0;
    if (count != (suite_onlyauto ? 3 : 4)) suite_usage();

    suite_nauto = 0;
    for (const char* name : {"STRTST.C", "NUMTST.C", "VIDTST.C", "JMPTST.C", "DT4TST.C", "DFMTST.C",
                             "IOLTST.C", "LSTTST.C", "LLSTST.C", "IPSTST.C", "OTLTST.C", "WINTST.C"})
        suite_addauto(name);
}

suite_marker suite_skipchk(const char* name) {
    iol_file in;
    iol_clear(&in);
    if (iol_openr(&in, name) <= 0) {
        suite_fail("? Can't open file");
        return suite_marker::unreadable;
    }
    std::string line;
    suite_marker found = suite_marker::absent;
    for (int count = 1;; ++count) {
        // A source line is searched as its 140-byte buffer holds it: its
        // first 139 bytes.
        const std::int64_t n = iol_getline(&in, line, 139);
        if (n < 0) {
            iol_close(&in);
            suite_fail("? Error reading input file");
            return suite_marker::unreadable;
        }
        if (n == 0 || count > suite_skiplines) break;
        if (str_str(line.c_str(), "SKIPSUITERUN") != nullptr) {
            vid_putline("% File contains \"SKIPSUITERUN\"...");
            found = suite_marker::found;
            break;
        }
    }
    iol_close(&in);
    return found;
}

namespace {

// The closing line of a --keep-going run: the counts of what ran.
void suite_putcounts() {
    const std::string counts = std::to_string(suite_count.passed) + " passed, " +
                               std::to_string(suite_count.failed) + " failed, " +
                               std::to_string(suite_count.skipped) + " skipped";
    vid_putline(counts.c_str());
}

// With --keep-going an interrupt ends the run with the counts of what ran
// (the program under way was ended with it, by the interrupt key or by the
// runner); status 1.
[[noreturn]] void suite_abort() {
    suite_untrack();
    vid_putline("? Operator requested abort");
    vid_nl();
    suite_putcounts();
    jmp_abort();
}

bool suite_interrupted() { return suite_keepgoing && jmp_brkflag != 0; }

// One test, up to the end of its program.
void suite_testone(std::string name) {
    upper(name);
    vid_nl();
    vid_puts("Testing ");
    vid_putline(name.c_str());

    if (jmp_brkhit() != 0) {
        if (suite_keepgoing) suite_abort();
        suite_stop("? Operator requested abort");
    }
    const suite_marker marker = suite_skipchk(name.c_str());
    if (marker == suite_marker::found) ++suite_count.skipped;
    if (marker != suite_marker::absent) return;

    const char* ext = str_str(name.c_str(), ".C");
    if (ext == nullptr) {
        suite_fail("? Can't find extension in source file name");
        return;
    }
    const std::size_t stem_size = static_cast<std::size_t>(ext - name.c_str());
    const std::string stem = name.substr(0, stem_size);
    const std::string obj = stem + ".OBJ";
    const std::string exe = stem + ".EXE";

    // The compiler is handed the name as it is stored on disk. What it
    // makes is looked for first by that name's stem with the extensions in
    // lower case, as a Linux compiler writes them, so that each is found in
    // one look-up when it is there.
    std::string source = plat_resolve(name.c_str());
    const std::string disk_stem = source.substr(0, stem_size);
    std::string disk_upper = disk_stem;
    upper(disk_upper);
    for (const char* made_ext : {"obj", "exe"}) {
        suite_track_forms(stem, made_ext);
        if (disk_upper != stem) continue;
        if (disk_stem != stem) suite_track_forms(disk_stem, made_ext);
        const std::string made = disk_stem + '.' + made_ext;
        plat_given_add(made.c_str());
    }
    plat_remove(obj.c_str());
    plat_remove(exe.c_str());

    // One that begins with '-' would be taken for a switch, so it goes as
    // "./-...".
    if (!source.empty() && source[0] == '-') source = "./" + source;
    const plat_exit cc = suite_spawn({suite_cc, std::string("-m") + suite_model, "-K",
                                      "-I\\bc\\include;..\\h", "-L\\bc\\lib;..\\src", source,
                                      "gl2.lib", "gl1.lib", "gl0.lib"},
                                     false);
    suite_track_made(obj);
    suite_track_made(exe);
    if (suite_interrupted()) {
        // The compile was ended by the interrupt: no verdict, nothing left.
        plat_remove(obj.c_str());
        plat_remove(exe.c_str());
        return suite_untrack();
    }
    if (!cc.started) return suite_fail("? Couldn't spawn compile subprocess", &obj, &exe);
    if (cc.timed_out) return suite_fail(suite_overtime("Compile subprocess"), &obj, &exe);
    if (!suite_ok(cc)) return suite_fail("? Compiler generated error return", &obj, &exe);

    if (!plat_exists(exe.c_str())) return suite_fail("? .EXE file not found", &obj, &exe);
    const plat_exit run = suite_spawn({exe}, true);
    if (!run.started) return suite_fail("? Couldn't spawn test subprocess", &obj, &exe);
    if (run.timed_out) return suite_fail(suite_overtime("Test process"), &obj, &exe);
    if (!suite_ok(run)) {
        if (run.signal != 0) {
            const std::string ended = "% Test process ended by signal " + std::to_string(run.signal) + " (" +
                                      plat_signal_text(run.signal) + ")";
            vid_putline(ended.c_str());
        }
        if (suite_keepgoing) return suite_fail("? Test process generated error status return", &obj, &exe);
        suite_failed = true;
        ++suite_count.failed;
        vid_putline("? Test process generated error status return");
        vid_putline("(SUITERUN.EXE will generate an error return when it exits");
        vid_putline("regardless of how you answer the following question)");
        vid_puts("Do you wish to test more programs (Y/N)? ");
        const std::uint16_t key = key_wait();
        vid_putc(key);
        vid_nl();
        if (key != 'Y' && key != 'y') suite_stop("? Operator requested immediate abort");
    } else {
        ++suite_count.passed;
    }

    plat_remove(obj.c_str());
    plat_remove(exe.c_str());
    suite_untrack();
}

}  // namespace

void suite_test(std::string name) {
    suite_testone(std::move(name));
    if (suite_interrupted()) suite_abort();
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
        if (suite_useauto && suite_inauto(path.c_str())) continue;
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
        if (suite_useauto && suite_inauto(line.c_str())) continue;
        suite_test(line);
    }
    iol_close(&in);
}

namespace {

// SECONDS: a whole number from 1 to a million.
bool suite_seconds(const char* text, int* out) {
    long value = 0;
    if (text == nullptr || *text == '\0') return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + (*p - '0');
        if (value > 1000000) return false;
    }
    if (value < 1) return false;
    *out = static_cast<int>(value);
    return true;
}

bool suite_take(void*, const front_opt& o, const char* value) {
    if (o.letter == 'k') {
        suite_keepgoing = true;
        return true;
    }
    return suite_seconds(value, &suite_timeout);
}

}  // namespace

int suite_options(int argc, char** argv) {
    static const front_opt opts[] = {{"keep-going", 'k'}, {"timeout", 0, true}};
    const front_optresult r = front_options(argc, argv, opts, suite_take, nullptr);
    if (r.first < 0) front_optfail(r);
    return r.first;
}

int suite_main(int argc, char** argv) {
    jmp_init(win_start);
    // What a test program leaves running ends with it, even what escaped its
    // process group.
    plat_reap_descendants();
    front_banner(suite_banner);
    std::vector<char*> args = front_positional(argc, argv, suite_options(argc, argv));
    argc = static_cast<int>(args.size()) - 1;
    argv = args.data();
    suite_args(argc, argv);

    if (suite_useauto) suite_runauto();
    if (!suite_onlyauto) {
        // Names are upper-cased as DOS showed them; the name as the user
        // typed it is still the file that is meant.
        const char* last = argv[4];
        plat_given_add(last[0] == '@' ? last + 1 : last);
        if (last[0] == '@') suite_list(last + 1);
        else if (str_haswild(last) != 0) suite_scan(last);
        else suite_test(last);
    }

    vid_nl();
    vid_putline(suite_failed ? "??? One or more test programs generated errors"
                                  : "All test programs completed without error");
    if (suite_keepgoing) suite_putcounts();
    jmp_term();
    return suite_failed ? 1 : 0;
}
