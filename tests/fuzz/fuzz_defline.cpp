// Fuzz target for the definition-line reader: every line of the input goes
// through str_cleanline (checked against a plain model of the comment, trim
// and continuation rules), then is taken apart with str_word, str_token and
// str_skipbl in several orders and with several output sizes. The cursor
// must never pass the NUL, every output must be terminated within its size,
// and what a scanner stores must be exactly the start of what it consumed.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "str.h"

namespace {

using byte = unsigned char;

// The comment cutter from its rules: bit 7 stripped while walking, a quote
// makes everything literal up to the same quote, "!" outside quotes starts a
// comment, the end is trimmed of bytes up to 0x20, a final "&" is the
// continuation mark.
struct cleaned {
    std::string text;
    int result;
};

cleaned model_cleanline(const std::string& line) {
    std::string out;
    byte quote = 0;
    for (const char ch : line) {
        const byte b = static_cast<byte>(ch) & 0x7F;
        if (b == 0) break;
        if (quote != 0) {
            if (b == quote) quote = 0;
        } else if (b == '"' || b == '\'') {
            quote = b;
        } else if (b == '!') {
            break;
        }
        out.push_back(static_cast<char>(b));
    }
    while (!out.empty() && static_cast<byte>(out.back()) <= 0x20) out.pop_back();
    if (!out.empty() && out.back() == '&') {
        out.pop_back();
        return {out, 1};
    }
    return {out, 0};
}

enum class scanner { word, token };

// One call of a scanner with all its checks. Returns false when the cursor
// did not move (a control byte stops both scanners where they stand).
bool scan_once(scanner which, const char* line, const char* end, const char** cursor,
               std::uint16_t size) {
    const char* before = *cursor;
    FUZZ_CHECK(before >= line && before <= end);

    // The output in a block of exactly its size; the filler shows where the
    // scanner wrote.
    std::vector<char> out(size, '\x5A');
    const std::int16_t r = which == scanner::word ? str_word(cursor, out.data(), size)
                                                  : str_token(cursor, out.data(), size);
    const char* after = *cursor;
    FUZZ_CHECK(r == 0 || r == str_eol);
    FUZZ_CHECK(after >= before && after <= end);

    const void* nul = std::memchr(out.data(), '\0', size);
    FUZZ_CHECK(nul != nullptr);
    const std::size_t stored = static_cast<const char*>(nul) - out.data();
    FUZZ_CHECK(stored <= static_cast<std::size_t>(size - 1));

    // Blanks first, then the item itself.
    const char* start = before;
    while (*start == ' ') ++start;
    FUZZ_CHECK(after >= start);
    const std::string consumed(start, after);
    if (*start == '\0') {
        // Nothing but blanks was left.
        FUZZ_CHECK(r == str_eol);
        FUZZ_CHECK(stored == 0);
        FUZZ_CHECK(after == end);
        return after != before;
    }
    // The item is stored cut to the size, never altered.
    const std::size_t want = consumed.size() < static_cast<std::size_t>(size - 1)
                                 ? consumed.size()
                                 : static_cast<std::size_t>(size - 1);
    FUZZ_CHECK(stored == want);
    FUZZ_CHECK(std::memcmp(out.data(), consumed.data(), stored) == 0);

    const byte first = static_cast<byte>(*start);
    if (which == scanner::word) {
        FUZZ_CHECK(r == 0);
        for (std::size_t i = 0; i < consumed.size(); ++i) {
            FUZZ_CHECK(static_cast<byte>(consumed[i]) > 0x20);
            // "=" ends a word and belongs to it.
            FUZZ_CHECK(consumed[i] != '=' || i + 1 == consumed.size());
        }
        // A word ends before a blank or control byte, or right after "=".
        FUZZ_CHECK(static_cast<byte>(*after) <= 0x20 || (!consumed.empty() && consumed.back() == '='));
    } else if (first == '"' || first == '\'') {
        FUZZ_CHECK(!consumed.empty() && static_cast<byte>(consumed[0]) == first);
        for (std::size_t i = 1; i < consumed.size(); ++i)
            FUZZ_CHECK(static_cast<byte>(consumed[i]) >= 0x20);
        const std::size_t close = consumed.find(static_cast<char>(first), 1);
        if (r == 0) {
            // Closed: the token ends with its closing quote.
            FUZZ_CHECK(close == consumed.size() - 1);
        } else {
            // Not closed before a control byte or the end of the line; the
            // cursor stands on that byte.
            FUZZ_CHECK(close == std::string::npos);
            FUZZ_CHECK(static_cast<byte>(*after) < 0x20);
        }
    } else {
        FUZZ_CHECK(r == 0);
        for (const char c : consumed) FUZZ_CHECK(static_cast<byte>(c) > 0x20);
        FUZZ_CHECK(static_cast<byte>(*after) <= 0x20);
    }
    return after != before;
}

void skip_once(const char* end, const char** cursor) {
    const char* before = *cursor;
    const std::int16_t r = str_skipbl(cursor);
    FUZZ_CHECK(*cursor >= before && *cursor <= end);
    for (const char* p = before; p < *cursor; ++p) FUZZ_CHECK(*p == ' ');
    FUZZ_CHECK(**cursor != ' ');
    FUZZ_CHECK(r == (**cursor == '\0' ? str_eol : 0));
}

// Takes the line apart with the scanners in the order the pattern gives
// (0 word, 1 token, 2 blank skip), repeated, until the line is used up. A
// scanner stuck on a control byte is helped over it, as a caller that wants
// the rest of the line would be.
void scan_line(const char* line, const std::vector<int>& pattern, std::uint16_t size) {
    const std::size_t len = std::strlen(line);
    const char* end = line + len;
    const char* cursor = line;
    for (std::size_t step = 0; *cursor != '\0'; ++step) {
        const int what = pattern[step % pattern.size()];
        if (what == 2) {
            skip_once(end, &cursor);
            continue;
        }
        const bool moved = scan_once(what == 0 ? scanner::word : scanner::token, line, end, &cursor, size);
        if (!moved && *cursor != '\0') ++cursor;
        FUZZ_CHECK(step <= 4 * len + 8);
    }
    // At the end every scanner answers the end of the line and stays put.
    scan_once(scanner::word, line, end, &cursor, size);
    scan_once(scanner::token, line, end, &cursor, size);
    skip_once(end, &cursor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::vector<int>> patterns = {
        {0}, {1}, {0, 1}, {1, 0, 2}, {2, 0, 2, 1},
    };
    static const std::uint16_t sizes[] = {1, 2, 5, 32, 1024};

    const std::vector<std::string> lines = fuzz_lines(data, size);
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& raw = lines[n];
        std::vector<char> line = fuzz_cstring(raw);
        const std::string before(line.data());
        const cleaned want = model_cleanline(before);
        const std::int16_t r = str_cleanline(line.data());
        FUZZ_CHECK(r == want.result);
        FUZZ_CHECK(std::strlen(line.data()) <= before.size());
        FUZZ_CHECK(std::string(line.data()) == want.text);

        // The scanners on the cleaned line and on the raw one: the converters
        // only see cleaned lines, but nothing stops a caller from scanning
        // bytes with bit 7 set or trailing control bytes.
        // Every order of calls, each with one of the sizes, taking turns
        // from line to line.
        const std::vector<char> raw_line = fuzz_cstring(raw);
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            const std::uint16_t s = sizes[(i + n) % std::size(sizes)];
            scan_line(line.data(), patterns[i], s);
            scan_line(raw_line.data(), patterns[i], s);
        }
    }
    return 0;
}
