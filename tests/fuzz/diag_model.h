// diagsift's line rule, written out from its description, for checking
// diag_isbad and the tool against. The old compilers' rules first, on the
// line as it is (a NUL as a blank): a line with "Error" is bad unless it
// holds the clean error summary; otherwise a line with "Fatal" is bad;
// otherwise a line with "Warning" is bad unless it holds an accepted text
// (one of the three built-in ones or one the user gave). A line they leave
// acceptable is then read without its escape sequences (ESC [, bytes
// 0x20-0x3F, a final byte 0x40-0x7E; a byte that can be neither ends the
// sequence and is read): ": error:", ": fatal error:", "undefined reference
// to" or "multiple definition of" make it bad, and so does ": warning:"
// without an accepted text. Every test is a case-sensitive substring search.
#pragma once

#include <string>
#include <vector>

inline bool diag_model_holds(const std::string& line, const std::string& text) {
    return line.find(text) != std::string::npos;
}

inline std::string diag_model_unescaped(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() && line[j] >= 0x20 && line[j] <= 0x3F) ++j;
            if (j < line.size() && line[j] >= 0x40 && line[j] <= 0x7E) ++j;
            i = j;
            continue;
        }
        out += line[i++];
    }
    return out;
}

inline bool diag_model_isbad(const std::string& raw, const std::vector<std::string>& accept = {}) {
    std::string line = raw;
    for (char& c : line)
        if (c == '\0') c = ' ';
    const auto accepted = [&](const std::string& text) {
        if (diag_model_holds(text, "Call to function with no prototype") ||
            diag_model_holds(text, "Warning: use /e with TLINK") || diag_model_holds(text, "Warning messages:  None"))
            return true;
        for (const std::string& a : accept)
            if (diag_model_holds(text, a)) return true;
        return false;
    };
    if (diag_model_holds(line, "Error")) {
        if (!diag_model_holds(line, "Error messages:    None")) return true;
    } else if (diag_model_holds(line, "Fatal")) {
        return true;
    } else if (diag_model_holds(line, "Warning") && !accepted(line)) {
        return true;
    }
    const std::string now = diag_model_unescaped(line);
    for (const char* form : {": error:", ": fatal error:", "undefined reference to", "multiple definition of"})
        if (diag_model_holds(now, form)) return true;
    return diag_model_holds(now, ": warning:") && !accepted(now);
}
