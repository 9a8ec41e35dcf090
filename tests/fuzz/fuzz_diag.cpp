// Fuzz target for diagsift's line test: every line of the input (with its
// LF, as the reader hands it over) is judged by diag_isbad and by the model
// of the rule in diag_model.h, without and with accepted texts of the user;
// and the whole input, fed to the sifter in pieces whose sizes come from the
// input itself, lists exactly the lines that the model finds bad; both also
// as with --gnu.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "diag_model.h"
#include "diagsift.h"
#include "fuzz_check.h"

namespace {

// The lines the sifter lists.
std::vector<std::string> listed;

void collect(std::string& held, std::int64_t, std::uint8_t, std::int64_t) { listed.push_back(held); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines = fuzz_lines(data, size);
    const std::vector<std::vector<std::string>> accepts = {{}, {"[-W", "ing "}, {}, {"[-W"}};
    for (std::size_t a = 0; a < accepts.size(); ++a) {
        const std::vector<std::string>& accept = accepts[a];
        const bool gnu = a >= 2;  // the last two as with --gnu
        diag_accept = accept;
        diag_gnu = gnu;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (i + 1 < lines.size()) line.push_back('\n');
            const std::vector<char> text = fuzz_cstring(line);
            const std::int16_t r = diag_isbad(text.data());
            FUZZ_CHECK(r == 0 || r == 1);
            FUZZ_CHECK((r == 1) == diag_model_isbad(std::string(text.data()), accept, gnu));
        }
        // The sifter, over the bytes as a stream (lines end after LF or
        // byte 138; a NUL is listed as a blank).
        listed.clear();
        {
            diag_sifter sift(collect);
            std::size_t at = 0;
            std::size_t k = 0;
            while (at < size) {
                const std::size_t n = std::min<std::size_t>(size - at, 1 + data[k++ % size] % 97);
                const std::vector<std::uint8_t> piece(data + at, data + at + n);
                sift.feed(piece.data(), piece.size());
                at += n;
            }
            sift.end();
        }
        std::vector<std::string> want;
        std::string line;
        const auto judge = [&] {
            std::string shown = line;
            for (char& c : shown)
                if (c == '\0') c = ' ';
            if (diag_model_isbad(line, accept, gnu)) want.push_back(shown);
            line.clear();
        };
        for (std::size_t i = 0; i < size; ++i) {
            line.push_back(static_cast<char>(data[i]));
            if (data[i] == '\n' || data[i] == 138) judge();
        }
        if (!line.empty()) judge();
        FUZZ_CHECK(listed == want);
    }
    diag_accept.clear();
    diag_gnu = false;
    return 0;
}
