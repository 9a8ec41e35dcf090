// Fuzz target for the whole of recgen: the input is a record definition,
// written to a scratch directory in memory (/dev/shm when there is one) and
// converted in-process, from the banner to the last output, with the console
// in the test transcript. A failed run leaves through exit(1); the target is
// linked with exit wrapped (-Wl,--wrap=exit), so that while a conversion runs
// that exit comes back here as an exception, after the runtime's own
// shutdown has deleted the outputs.
//
// Whatever the input: the run ends with status 0 or 1 and leaves the
// definition as it was. Status 0 shows only the banner and leaves all four
// outputs, which agree with each other: the external file declares exactly
// what the allocation file defines; the field count of the header file is
// the number of field pointers it names and of fields the initialization
// function defines; every index and key the allocation file declares is set
// up as often as it is declared, on an index that is declared, with a
// building function the header file declares. Status 1 leaves no output and ends its report with a "? "
// diagnostic, and with the key prompt when a line had been read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "fuzz_check.h"
#include "gen.h"
#include "plat_test.h"
#include "rg.h"
#include "runtime.h"

namespace {

namespace fs = std::filesystem;

struct fuzz_exit {
    int status;
};

bool converting = false;

const std::string banner =
    "RECGEN V1.1(106) - DDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
const char* const output_ext[] = {".dh", ".da", ".dx", ".di"};

const fs::path& scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string pattern = (base / "fuzz_recgen.XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) fuzz_fail("no scratch directory", __FILE__, __LINE__);
        return fs::path(name.data());
    }();
    return dir;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

bool starts(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::size_t count_starting(const std::vector<std::string>& lines, const char* prefix) {
    std::size_t n = 0;
    for (const std::string& l : lines) n += starts(l, prefix) ? 1 : 0;
    return n;
}

// The name a declaration line declares: what stands between the type and
// the final ";" or the array bound.
std::string declared(const std::string& line, const char* type) {
    std::string name = line.substr(std::strlen(type));
    FUZZ_CHECK(!name.empty() && name.back() == ';');
    name.pop_back();
    return name;
}

void check_outputs(const fs::path& dir) {
    const std::vector<std::string> dh = lines_of(slurp(dir / "rec.dh"));
    const std::vector<std::string> da = lines_of(slurp(dir / "rec.da"));
    const std::vector<std::string> dx = lines_of(slurp(dir / "rec.dx"));
    const std::vector<std::string> di = lines_of(slurp(dir / "rec.di"));

    // The external file declares what the allocation file defines.
    FUZZ_CHECK(da.size() == dx.size() && da.size() >= 6);
    FUZZ_CHECK(da[0] == "/* Memory allocation. */" && dx[0] == "/* External declarations. */");
    // Line by line: the same comments, blank lines and include guard, and
    // each declaration behind "extern ".
    for (std::size_t i = 1; i < da.size(); ++i) {
        const bool fixed = da[i].empty() || da[i] == "/* Indexes */" || da[i] == "/* Keys. */" ||
                           i <= 4;
        FUZZ_CHECK(fixed ? dx[i] == da[i] : dx[i] == "extern " + da[i]);
    }

    // The field count: "#define <prefix>_fcnt N" first.
    FUZZ_CHECK(dh.size() >= 3 && dh[0] == "/* Number of fields in record. */");
    FUZZ_CHECK(starts(dh[2], "#define ") && dh[2].find("_fcnt ") != std::string::npos);
    const long fcnt = std::strtol(dh[2].c_str() + dh[2].rfind(' ') + 1, nullptr, 10);
    FUZZ_CHECK(fcnt >= 0);
    FUZZ_CHECK(count_starting(dh, "  ddf_fld *") == static_cast<std::size_t>(fcnt));
    // The initialization function, up to its closing brace: what follows
    // (key functions, the copied code section) may hold any text.
    const std::vector<std::string> init = [&] {
        FUZZ_CHECK(di.size() >= 4 && di[0] == "/* Initialize the record definition. */");
        std::vector<std::string> body;
        for (std::size_t i = 1; i < di.size() && di[i] != "}"; ++i) body.push_back(di[i]);
        FUZZ_CHECK(body.size() + 1 < di.size());
        return body;
    }();
    FUZZ_CHECK(count_starting(init, " ddf_setfld_") == static_cast<std::size_t>(fcnt));

    // Indexes and keys: each declared is set up, in the order of
    // declaration, on an index that is declared, with a building function
    // the header file declares. Names are not checked (repeats, and bytes
    // that are no part of a C name, pass), so they are matched whole.
    std::vector<std::string> indexes, keys;
    for (const std::string& l : da) {
        if (starts(l, "ddf_idx ")) indexes.push_back(declared(l, "ddf_idx "));
        if (starts(l, "ddf_key ")) keys.push_back(declared(l, "ddf_key "));
    }
    std::vector<std::string> setidx, setkey;
    for (const std::string& l : init) {
        if (starts(l, " ddf_setidx(&")) setidx.push_back(l.substr(13));
        if (starts(l, " ddf_setkey(&")) setkey.push_back(l.substr(13));
    }
    FUZZ_CHECK(setidx.size() == indexes.size());
    FUZZ_CHECK(setkey.size() == keys.size());
    for (std::size_t i = 0; i < indexes.size(); ++i) FUZZ_CHECK(starts(setidx[i], (indexes[i] + ",").c_str()));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        FUZZ_CHECK(starts(setkey[i], (keys[i] + ",(pl_fnc)").c_str()));
        const std::string rest = setkey[i].substr(keys[i].size() + 9);
        bool found = false;
        for (const std::string& index : indexes) {
            const std::string tail = ",&" + index + ",";
            if (rest.size() < tail.size() || rest.compare(rest.size() - tail.size(), tail.size(), tail) != 0) continue;
            const std::string proto = "int " + rest.substr(0, rest.size() - tail.size()) + "(ddf_rep rep,pl_str buf);";
            for (const std::string& h : dh) found = found || h == proto;
        }
        FUZZ_CHECK(found);
    }
    FUZZ_CHECK(count_starting(init, " return ddf_setup_res();") == 1);
}

void check_report(const std::string& transcript) {
    FUZZ_CHECK(starts(transcript, banner.c_str()));
    const std::string rest = transcript.substr(banner.size());
    const std::vector<std::string> lines = lines_of(rest);
    FUZZ_CHECK(!lines.empty() && rest.back() == '\n');
    const std::string prompt = "Push any key to continue: ";
    if (lines.back() == prompt) {
        // The message, the line number, the line (which may take more than
        // one screen row), the prompt.
        FUZZ_CHECK(lines.size() >= 4);
        FUZZ_CHECK(starts(lines[0], "? "));
        FUZZ_CHECK(starts(lines[1], "  in line "));
        FUZZ_CHECK(starts(lines[2], " <"));
    } else {
        // No line read yet: the message alone.
        FUZZ_CHECK(lines.size() == 1 && starts(lines[0], "? "));
    }
}

}  // namespace

extern "C" [[noreturn]] void __real_exit(int status);

// While a conversion runs, its exit comes back to the target.
extern "C" [[noreturn]] void __wrap_exit(int status) {
    if (converting) {
        converting = false;
        throw fuzz_exit{status};
    }
    __real_exit(status);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = scratch();
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(dir / "rec.d", std::ios::binary);
        out.write(input.data(), static_cast<std::streamsize>(input.size()));
    }
    std::string base = (dir / "rec").string();
    std::string word0 = "recgen";
    char* argv[] = {word0.data(), base.data(), nullptr};

    plat_test_reset();
    int status;
    converting = true;
    try {
        jmp_init();
        status = rg_main(2, argv);
    } catch (const fuzz_exit& e) {
        status = e.status;
    }
    converting = false;

    FUZZ_CHECK(status == 0 || status == 1);
    FUZZ_CHECK(plat_pending_count() == 0);
    FUZZ_CHECK(slurp(dir / "rec.d") == input);
    int outputs = 0;
    for (const char* ext : output_ext) outputs += fs::exists(dir / ("rec" + std::string(ext)), ec) ? 1 : 0;
    const std::string& transcript = plat_test_transcript();
    if (status == 0) {
        FUZZ_CHECK(transcript == banner);
        FUZZ_CHECK(outputs == 4);
        check_outputs(dir);
    } else {
        FUZZ_CHECK(outputs == 0);
        check_report(transcript);
    }
    return 0;
}
