// stampline: writes its command-line text to standard output behind the
// current date and time, so that a batch job can append time-stamped lines
// to a log file by redirection:
//
//   12/21/93  9:05am -  build started
//
// Columns 1-8 the date, 10-16 the time, 17-19 " - ", then each argument
// after one blank. The line is written with a single write, so that two jobs
// appending to the same log never interleave their lines.
#include <string>

#include "dt4.h"
#include "plat.h"
#include "runtime.h"
#include "win.h"

namespace {

// One entry a line, "" an empty line; the first is also the banner line.
const char* const stamp_usagetext[] = {
    "STAMPLINE 1.0 - Append text to log file",
    "",
    "Usage:",
    "  stampline <anytext>",
    "",
    "<anytext> is written to STDOUT, prefixed by date and time.",
    "Use the >> or > DOS output redirection syntax to save in a file.",
};

[[noreturn]] void stamp_usage() {
    for (const char* line : stamp_usagetext) vid_putline(line);
    jmp_abort();
}

// The whole line with its line end.
std::string stamp_line(dt4_dat date, dt4_time time, int argc, char** argv) {
    char text[16];
    std::string line;
    dt4_fmt(text, date, 0);
    line += text;
    line += ' ';
    dt4_tfmt7(text, time);
    line += text;
    line += " - ";
    for (int i = 1; i < argc; ++i) {
        line += ' ';
        line += argv[i];
    }
    line += '\n';
    return line;
}

// Writes all of data to standard output. A short write (a disk that filled
// up mid-line) is continued; nothing written, or an error, is a failure.
bool stamp_write(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const long n = plat_write(1, data.data() + done, data.size() - done);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int stamp_main(int argc, char** argv) {
    jmp_init(win_start);
    if (argc < 2) stamp_usage();
    dt4_dat date;
    dt4_time time;
    dt4_today(&date);
    dt4_now(&time);
    // A log line that did not reach its file must not end as a success.
    if (!stamp_write(stamp_line(date, time, argc, argv))) jmp_fatal("? Error writing output");
    jmp_term();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // "stampline --help" alone asks for the usage; with any second word the
    // text is stamped like any other.
    front_stdargs(argc, argv, {"stampline", stamp_usagetext[0], stamp_usagetext});
    return stamp_main(argc, argv);
}
