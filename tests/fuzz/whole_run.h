// The frame of the fuzz targets that run a whole tool in-process: a scratch
// directory in memory (/dev/shm when there is one), the program started on
// the test stand-ins with its exit taken back, and the readers a check of the
// outputs needs. A target linked with whole_run.cpp must also be linked with
// exit wrapped (-Wl,--wrap=exit): while a run goes, a failed run's exit(1)
// comes back to the target as its status, after the runtime's own shutdown
// has deleted the outputs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace whole_run {

namespace fs = std::filesystem;

// The target's directory, made once per process, emptied by clear() and
// removed when the process ends.
const fs::path& scratch(const char* tag);
void clear(const fs::path& dir);

// The lines of a text without their LF ends.
std::vector<std::string> lines_of(const std::string& text);
inline bool starts(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
std::size_t count_starting(const std::vector<std::string>& lines, const std::string& prefix);

// Runs program (a tool's main after jmp_init, handed winstart as the tool
// hands it) on the words, from a fresh
// state of the stand-ins and the runtime; its exit status, whether it
// returned or left through exit().
int run(int (*program)(int, char**), std::vector<std::string> words, void (*winstart)() = nullptr);

// What every converter run must show: status 0 or 1; status 0 shows only
// the banner and leaves all four outputs base + ext in dir, which
// check_outputs then checks against each other; status 1 leaves none of them
// and ends with the failure report after the banner: the "? " message alone,
// or, once a line was read, the message, "  in line ", the line and the
// prompt.
void check_converter_run(int status, const fs::path& dir, const std::string& base,
                         const char* const (&ext)[4], const std::string& banner,
                         void (*check_outputs)(const fs::path& dir));

}  // namespace whole_run
