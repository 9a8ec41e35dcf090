// Fuzz target for the help source reader and the whole of topicgen: the
// input is a help source, written to a scratch directory in memory
// (/dev/shm when there is one) and compiled in-process, from the banner to
// the summary (whole_run.h).
//
// Whatever the input: the run ends with status 0 or 1. Status 0 shows the
// banner and the summary, whose size is the help file's, and the help file
// is consistent in itself (help_check.h). Status 1 leaves no help file and
// reports a "? " message, the line number with the passage, and the line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz_check.h"
#include "help_check.h"
#include "plat_test.h"
#include "test_files.h"
#include "tg.h"
#include "whole_run.h"

namespace {

using namespace whole_run;
using test_support::read_file;
using test_support::write_file;

const std::string banner =
    "TOPICGEN V1.1(102) - Convert help files to internal format\n"
    "Provided as is, without warranty of any kind.\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = scratch("fuzz_topicgen");
    clear(dir);
    write_file(dir / "help.hsc", std::string(reinterpret_cast<const char*>(data), size));
    const int status = run(tg_main, {"topicgen", (dir / "help").string()});
    std::error_code ec;
    FUZZ_CHECK(status == 0 || status == 1);
    const bool written = fs::exists(dir / "help.hlp", ec);
    const std::string& transcript = plat_test_transcript();
    FUZZ_CHECK(starts(transcript, banner));
    const std::string rest = transcript.substr(banner.size());
    if (status == 0) {
        FUZZ_CHECK(written);
        const std::string help = read_file(dir / "help.hlp");
        const std::string summary_start = "Total of " + std::to_string(help.size()) + " bytes in ";
        FUZZ_CHECK(starts(rest, summary_start));
        const long long passages = std::strtoll(rest.c_str() + summary_start.size(), nullptr, 10);
        FUZZ_CHECK(rest == summary_start + std::to_string(passages) + " passages.\n");
        const std::string why = help_check::problem(help, passages);
        if (!why.empty()) fuzz_fail(why.c_str(), __FILE__, __LINE__);
    } else {
        FUZZ_CHECK(!written);
        // "? Message", then "  in line N, passage "name":" and the line in
        // quotes, each of which may take more than one screen row.
        FUZZ_CHECK(starts(rest, "? "));
        const std::size_t first_end = rest.find('\n');
        FUZZ_CHECK(first_end != std::string::npos);
        std::string where;
        for (std::size_t i = first_end + 1; i < rest.size(); ++i)
            if (rest[i] != '\n') where.push_back(rest[i]);
        // (Bytes of a name or line show as their screen glyphs, so only the
        // frame around them is compared.)
        const std::string head = "  in line " + std::to_string(tg_lineno) + ", passage \"";
        FUZZ_CHECK(starts(where, head));
        const std::size_t between = where.find("\":  \"", head.size());
        FUZZ_CHECK(between != std::string::npos);
        FUZZ_CHECK(where.size() > between + 4 && where.back() == '"');
        FUZZ_CHECK(rest.back() == '\n');
    }
    return 0;
}
