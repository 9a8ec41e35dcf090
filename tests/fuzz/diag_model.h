// diagsift's line rule, written out from its description, for checking
// diag_isbad and the tool against: a line with "Error" is bad unless it
// holds the clean error summary; otherwise a line with "Fatal" is bad;
// otherwise a line with "Warning" is bad
// unless it holds one of the accepted warning texts or the clean warning
// summary. Every test is a case-sensitive substring search.
#pragma once

#include <string>

inline bool diag_model_holds(const std::string& line, const char* text) {
    return line.find(text) != std::string::npos;
}

inline bool diag_model_isbad(const std::string& line) {
    if (diag_model_holds(line, "Error")) return !diag_model_holds(line, "Error messages:    None");
    if (diag_model_holds(line, "Fatal")) return true;
    if (!diag_model_holds(line, "Warning")) return false;
    const bool accepted = diag_model_holds(line, "Call to function with no prototype") ||
                          diag_model_holds(line, "Warning: use /e with TLINK") ||
                          diag_model_holds(line, "Warning messages:  None");
    return !accepted;
}
