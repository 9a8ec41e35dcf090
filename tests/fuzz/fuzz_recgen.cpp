// Fuzz target for the whole of recgen: the input is a record definition,
// written to a scratch directory in memory (/dev/shm when there is one) and
// converted in-process, from the banner to the last output, with the console
// in the test transcript (whole_run.h).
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
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "plat.h"
#include "rg.h"
#include "runtime_hooks.h"
#include "test_files.h"
#include "whole_run.h"
#include "win.h"

namespace {

using namespace whole_run;
using test_support::read_file;
using test_support::write_file;

const std::string banner =
    "RECGEN V1.1(106) - DDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";
const char* const output_ext[] = {".dh", ".da", ".dx", ".di"};

// The name a declaration line declares: what stands between the type and
// the final ";".
std::string declared(const std::string& line, const char* type) {
    std::string name = line.substr(std::strlen(type));
    FUZZ_CHECK(!name.empty() && name.back() == ';');
    name.pop_back();
    return name;
}

void check_outputs(const fs::path& dir) {
    const std::vector<std::string> dh = lines_of(read_file(dir / "rec.dh"));
    const std::vector<std::string> da = lines_of(read_file(dir / "rec.da"));
    const std::vector<std::string> dx = lines_of(read_file(dir / "rec.dx"));
    const std::vector<std::string> di = lines_of(read_file(dir / "rec.di"));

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


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path& dir = scratch("fuzz_recgen");
    clear(dir);
    const std::string input(reinterpret_cast<const char*>(data), size);
    write_file(dir / "rec.d", input);
    const int status = run(rg_main, {"recgen", (dir / "rec").string()}, win_start);
    FUZZ_CHECK(out_listed() == 0);
    FUZZ_CHECK(read_file(dir / "rec.d") == input);
    check_converter_run(status, dir, "rec", output_ext, banner, check_outputs);
    return 0;
}
