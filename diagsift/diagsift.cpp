// diagsift: decides whether a compiler run had problems, by plain substring
// tests on each line of its captured messages. All offending lines are
// listed before the verdict, so the operator sees every one of them.
#include "diagsift.h"

#include <limits>

#include "runtime.h"

std::string diag_file;
std::int16_t diag_count = 0;

namespace {

// The line as the test sees it and the screen shows it: a NUL byte, which
// would end the text early, stands as the blank the screen shows for it.
std::string diag_text(const std::string& line) {
    std::string text = line;
    for (char& c : text)
        if (c == '\0') c = ' ';
    return text;
}

// Lists one offending line. A line end, CR LF or the bare LF of a log
// captured on this system, becomes the console's own line end, so that every
// listed line starts in the first column. A last line without an end is
// shown without a break.
void diag_show(std::string text) {
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        vid_putline(text.c_str());
    } else {
        vid_puts(text.c_str());
    }
}

}  // namespace

std::int16_t diag_isbad(const char* line) {
    if (str_str(line, "Error") != nullptr)
        return str_str(line, "Error messages:    None") != nullptr ? 0 : 1;
    if (str_str(line, "Warning") != nullptr) {
        if (str_str(line, "Call to function with no prototype") != nullptr ||
            str_str(line, "Warning: use /e with TLINK") != nullptr ||
            str_str(line, "Warning messages:  None") != nullptr)
            return 0;
        return 1;
    }
    return 0;
}

void diag_fail(const char* message) {
    vid_putline(message);
    vid_puts("  File: ");
    vid_putline(diag_file.c_str());
    key_wait();
    jmp_abort();
}

const char diag_banner[] = "DIAGSIFT 1.01 - Scan compiler output for errors";

const char* const diag_usagetext[diag_usagelines] = {
    "",
    "Usage: DIAGSIFT <file>",
    "",
    "Checks each line in <file> for text indicating a fatal",
    "compiler error or an unacceptable warning.",
};

void diag_usage() {
    for (const char* line : diag_usagetext) vid_putline(line);
    jmp_abort();
}

int diag_main(int argc, char** argv) {
    jmp_init();
    vid_putline(diag_banner);
    vid_putline("Provided as is, without warranty of any kind.");
    diag_count = 0;
    if (argc != 2) diag_usage();

    diag_file = argv[1];
    str_upr(diag_file.data());

    // The upper-cased name finds a file of any case in its directory; the
    // name as typed is the fallback for a path whose directories are not
    // upper case on disk.
    iol_file in;
    iol_clear(&in);
    if (iol_openr(&in, diag_file.c_str()) <= 0 && iol_openr(&in, argv[1]) <= 0)
        diag_fail("? Error opening file");

    std::string line;
    for (;;) {
        line.clear();
        const std::int64_t n = iol_getline(&in, line, SIZE_MAX);
        if (n == 0) break;
        if (n < 0) {
            iol_close(&in);
            diag_fail("? Error reading file");
        }
        const std::string text = diag_text(line);
        if (diag_isbad(text.c_str())) {
            if (diag_count == 0) vid_nl();
            if (diag_count < std::numeric_limits<std::int16_t>::max()) ++diag_count;
            diag_show(text);
        }
    }
    iol_close(&in);

    if (diag_count > 0) diag_fail("? Error(s)/unacceptable warning(s) encountered");
    jmp_term();
    return 0;
}
