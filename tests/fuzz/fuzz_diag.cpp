// Fuzz target for diagsift's line test: every line of the input (with its
// LF, as the reader hands it over) is judged by diag_isbad and by the model
// of the rule in diag_model.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diag_model.h"
#include "diagsift.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = fuzz_lines(data, size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (i + 1 < lines.size()) line.push_back('\n');
        const std::vector<char> text = fuzz_cstring(line);
        const std::int16_t r = diag_isbad(text.data());
        FUZZ_CHECK(r == 0 || r == 1);
        FUZZ_CHECK((r == 1) == diag_model_isbad(std::string(text.data())));
    }
    return 0;
}
