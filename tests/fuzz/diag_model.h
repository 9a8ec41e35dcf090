// diagsift's line rule, written out from its description, for checking
// diag_isbad and the tool against. The old compilers' rules first, on the
// line as it is (a NUL as a blank) but without its OSC sequences (ESC ] up
// to BEL or ESC \): a line with "Error" is bad unless it holds the clean
// error summary; otherwise a line with "Fatal" is bad; otherwise a line with
// "Warning" is bad unless it holds an accepted text (one of the three
// built-in ones or one the user gave). A line they leave acceptable is then
// read without its OSC and CSI sequences (ESC [, bytes 0x20-0x3F, a final
// byte 0x40-0x7E; a byte that can be neither ends the sequence and is
// read): ": error:", ": fatal error:", ": internal compiler error:",
// "undefined reference to" or "multiple definition of" anywhere, and
// "FAILED: ", "make: *** " or "make[N]: *** " at its start make it bad, and
// so does ": warning:" without an accepted text. A line that ends inside an
// OSC sequence has none left out. With gnu only the second part counts, and
// only the user's texts accept. Every test is a case-sensitive substring
// search.
#pragma once

#include <cctype>
#include <string>
#include <vector>

inline bool diag_model_holds(const std::string& line, const std::string& text) {
    return line.find(text) != std::string::npos;
}

// The line without its CSI sequences (csi), without its OSC sequences (osc),
// or both; open tells whether it ends inside an OSC sequence.
inline std::string diag_model_unescaped(const std::string& line, bool csi, bool osc, bool* open = nullptr) {
    std::string out;
    if (open != nullptr) *open = false;
    for (std::size_t i = 0; i < line.size();) {
        if (csi && line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < line.size() && line[j] >= 0x20 && line[j] <= 0x3F) ++j;
            if (j < line.size() && line[j] >= 0x40 && line[j] <= 0x7E) ++j;
            i = j;
            continue;
        }
        if (osc && line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == ']') {
            std::size_t j = i + 2;
            while (j < line.size() && line[j] != '\x07' && !(line[j] == '\x1b' && j + 1 < line.size() && line[j + 1] == '\\'))
                ++j;
            if (j == line.size()) {
                if (open != nullptr) *open = true;
                i = j;
                continue;
            }
            i = j + (line[j] == '\x07' ? 1 : 2);
            continue;
        }
        out += line[i++];
    }
    return out;
}

inline bool diag_model_make_start(const std::string& t) {
    if (t.rfind("make: *** ", 0) == 0) return true;
    if (t.rfind("make[", 0) != 0) return false;
    std::size_t j = 5;
    while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
    return j > 5 && t.compare(j, 7, "]: *** ") == 0;
}

inline bool diag_model_isbad(const std::string& raw, const std::vector<std::string>& accept = {}, bool gnu = false) {
    std::string line = raw;
    for (char& c : line)
        if (c == '\0') c = ' ';
    const auto accepted = [&](const std::string& text) {
        if (!gnu && (diag_model_holds(text, "Call to function with no prototype") ||
                     diag_model_holds(text, "Warning: use /e with TLINK") ||
                     diag_model_holds(text, "Warning messages:  None")))
            return true;
        for (const std::string& a : accept)
            if (diag_model_holds(text, a)) return true;
        return false;
    };
    bool open = false;
    diag_model_unescaped(line, false, true, &open);
    const std::string old = diag_model_unescaped(line, false, !open);
    const std::string now = diag_model_unescaped(line, true, !open);
    if (!gnu) {
        if (diag_model_holds(old, "Error")) {
            if (!diag_model_holds(old, "Error messages:    None")) return true;
        } else if (diag_model_holds(old, "Fatal")) {
            return true;
        } else if (diag_model_holds(old, "Warning") && !accepted(old)) {
            return true;
        }
    }
    for (const char* form : {": error:", ": fatal error:", ": internal compiler error:", "undefined reference to",
                             "multiple definition of"})
        if (diag_model_holds(now, form)) return true;
    if (now.rfind("FAILED: ", 0) == 0 || diag_model_make_start(now)) return true;
    return diag_model_holds(now, ": warning:") && !accepted(now);
}
