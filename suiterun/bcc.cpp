// bcc, tcc: the compiler commands that suiterun starts, on the system's C
// compiler. One program under both names; both take the same command line:
//
//   bcc -m<model> -K -I<dirs> -L<dirs> NAME.C LIB.lib ...
//
// - The memory model (-mt, -ms, -mm, -mc, -ml, -mh) needs nothing on a flat
//   address space; any other letter is refused.
// - -K (char is unsigned) becomes -funsigned-char.
// - -I and -L take directory lists separated by ';' with '\' between names:
//   each directory that exists is passed on with '/' instead.
// - A library NAME.lib is linked as libNAME.a or NAME.a (lower case) from one
//   of the -L directories or the current directory; one that is not there is
//   left out, and the linker reports what it misses.
// - The source is compiled as C (C++ for .cpp/.cxx/.cc) into NAME.obj next to
//   it and linked into NAME.exe there, which is where suiterun looks.
// - A source that is a symbolic link (as suiterun_add_tests stages each
//   test in the build tree) is compiled where it really is: the compiler is
//   given the file the link names, and relative -I and -L directories and
//   the libraries of the current directory are looked for from that file's
//   directory, so that ..\h means what it means beside the source. The
//   object and the program are still made next to the link.
//
// The environment, as make's built-in rules take it:
//   CC        the C compiler, default cc; may hold words (CC='gcc -m32')
//   CXX       the C++ compiler, default c++
//   CPPFLAGS  preprocessor flags (-DNAME, -Idir), for both compiles
//   CFLAGS    C compiler flags (CXXFLAGS for C++), for the compile and the link
//   LDFLAGS   linker flags (-Ldir), before the object
//   LDLIBS    libraries (-lm), after the object and the -L libraries
// Each is split into words at blanks (space, tab, line end) and never
// expanded further: no shell ever sees a name or a flag.
//
// The compile runs as a child; the link replaces this program, so a test
// costs the compiler's own processes and this one. A refused command line
// ends with status 2, a compile that fails or cannot be started with 1; the
// link's status is the linker's: 0 only when the program file was made.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using words = std::vector<std::string>;

const char* me = "bcc";

[[noreturn]] void refuse(const std::string& why) {
    std::fprintf(stderr, "%s: %s\n", me, why.c_str());
    std::exit(2);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The words of a variable's value, appended to out.
void split(const char* value, words& out) {
    if (value == nullptr) return;
    for (const char* p = value; *p != '\0';) {
        while (is_blank(*p)) ++p;
        const char* start = p;
        while (*p != '\0' && !is_blank(*p)) ++p;
        if (p != start) out.emplace_back(start, p);
    }
}

// A variable's value, or the fallback when it is unset or empty.
const char* env_or(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

bool is_dir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ends_with(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// NAME.lib in any case.
bool is_library(const std::string& arg) {
    if (arg.size() < 4) return false;
    std::string ext = arg.substr(arg.size() - 4);
    for (char& c : ext) c = lower(c);
    return ext == ".lib";
}

// A directory named relative to home ("": the current directory).
std::string from_home(const std::string& home, const std::string& dir) {
    return home.empty() || dir[0] == '/' ? dir : home + "/" + dir;
}

// The directories of a ';' list that exist, with '/' for '\'.
words existing_dirs(const std::string& list, const std::string& home) {
    words out;
    std::size_t from = 0;
    while (from <= list.size()) {
        std::size_t end = list.find(';', from);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(from, end - from);
        for (char& c : dir)
            if (c == '\\') c = '/';
        if (!dir.empty()) {
            dir = from_home(home, dir);
            if (is_dir(dir)) out.push_back(dir);
        }
        from = end + 1;
    }
    return out;
}

// The file a symbolic link names, or "" when the path is no link.
std::string link_target(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return "";
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return "";
    target.resize(static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target = path.substr(0, slash + 1) + target;
    return target;
}

std::vector<char*> argv_of(words& w) {
    std::vector<char*> av;
    av.reserve(w.size() + 1);
    for (std::string& a : w) av.push_back(a.data());
    av.push_back(nullptr);
    return av;
}

// Runs the compile and waits for it: true when it made its object.
bool compile(words& cmd) {
    std::vector<char*> av = argv_of(cmd);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, av[0], nullptr, nullptr, av.data(), environ);
    if (rc != 0) {
        std::fprintf(stderr, "%s: cannot run '%s': %s\n", me, av[0], std::strerror(rc));
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 0 && argv[0] != nullptr && *argv[0] != '\0') {
        const char* slash = std::strrchr(argv[0], '/');
        me = slash != nullptr ? slash + 1 : argv[0];
    }
    // The compile is waited for: a status must not be lost to an ignored
    // SIGCHLD, which the compiler's own children need to see too.
    ::signal(SIGCHLD, SIG_DFL);

    int unsigned_chars = 0;
    std::string incdirs, libdirs, src;
    words libnames;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() == 3 && arg[0] == '-' && arg[1] == 'm' && std::strchr("tsmclh", arg[2]) != nullptr) {
            continue;
        }
        if (arg.compare(0, 2, "-m") == 0) refuse("unknown memory model '" + arg + "'");
        if (arg == "-K") {
            ++unsigned_chars;
        } else if (arg.compare(0, 2, "-I") == 0) {
            incdirs += ";" + arg.substr(2);
        } else if (arg.compare(0, 2, "-L") == 0) {
            libdirs += ";" + arg.substr(2);
        } else if (!arg.empty() && arg[0] == '-') {
            refuse("unknown switch '" + arg + "'");
        } else if (is_library(arg)) {
            libnames.push_back(arg);
        } else {
            if (!src.empty()) refuse("more than one source file");
            src = arg;
        }
    }
    if (src.empty()) refuse("no source file");
    if (!is_file(src)) refuse("cannot find '" + src + "'");

    // The program file is named as suiterun names it: the source's name up
    // to its first ".c" (either case), so test.case.c makes test.obj and
    // test.exe.
    const std::size_t name_at = src.rfind('/') == std::string::npos ? 0 : src.rfind('/') + 1;
    std::size_t cut = src.size();
    for (std::size_t i = name_at; i + 1 < src.size(); ++i) {
        if (src[i] == '.' && (src[i + 1] == 'c' || src[i + 1] == 'C')) {
            cut = i;
            break;
        }
    }
    const std::string base = src.substr(0, cut);

    bool cxx = false;
    if (!ends_with(src, ".c") && !ends_with(src, ".C")) {
        for (const char* ext : {".cpp", ".CPP", ".cxx", ".CXX", ".cc", ".CC"}) cxx = cxx || ends_with(src, ext);
        if (!cxx) refuse("'" + src + "' is no C source");
    }
    const char* compiler_var = cxx ? "CXX" : "CC";
    words compiler;
    split(env_or(compiler_var, cxx ? "c++" : "cc"), compiler);
    if (compiler.empty()) refuse(std::string("no compiler in ") + compiler_var);
    words flags;
    split(std::getenv(cxx ? "CXXFLAGS" : "CFLAGS"), flags);

    // Where the source really is, when it is a link.
    std::string compiled = link_target(src);
    std::string home;
    if (!compiled.empty()) {
        const std::size_t slash = compiled.rfind('/');
        if (slash != std::string::npos) home = slash == 0 ? "/" : compiled.substr(0, slash);
    } else {
        compiled = src;
    }

    // Each library, the first found in the -L directories or here.
    words searched = existing_dirs(libdirs, home);
    searched.push_back(home.empty() ? "." : home);
    words libs;
    for (const std::string& lib : libnames) {
        std::string stem = lib.substr(0, lib.rfind('.'));
        for (char& c : stem) c = lower(c);
        bool found = false;
        for (const std::string& dir : searched) {
            for (const std::string& file : {dir + "/lib" + stem + ".a", dir + "/" + stem + ".a"}) {
                if (is_file(file)) {
                    libs.push_back(file);
                    found = true;
                    break;
                }
            }
            if (found) break;
        }
    }

    words cc = compiler;
    cc.insert(cc.end(), static_cast<std::size_t>(unsigned_chars), "-funsigned-char");
    split(std::getenv("CPPFLAGS"), cc);
    cc.insert(cc.end(), flags.begin(), flags.end());
    for (const std::string& dir : existing_dirs(incdirs, home)) cc.push_back("-I" + dir);
    cc.insert(cc.end(), {"-c", "-x", cxx ? "c++" : "c", compiled, "-o", base + ".obj"});
    if (!compile(cc)) return 1;

    words link = compiler;
    link.insert(link.end(), flags.begin(), flags.end());
    split(std::getenv("LDFLAGS"), link);
    link.push_back(base + ".obj");
    link.insert(link.end(), libs.begin(), libs.end());
    split(std::getenv("LDLIBS"), link);
    link.insert(link.end(), {"-o", base + ".exe"});
    std::vector<char*> av = argv_of(link);
    ::execvp(av[0], av.data());
    std::fprintf(stderr, "%s: cannot run '%s': %s\n", me, av[0], std::strerror(errno));
    return 1;
}
