// Fuzz target for the line scanner: the input is a format (up to the first
// LF, at most 24 bytes) and a line (the rest, up to a NUL). The format is
// scanned from the line with ips_vscan, every text field in a heap block of
// exactly its capacity, and the outcome is compared with a model written
// from the table of field letters: the status, every destination (touched
// or not) and where the cursor stands.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "ips.h"
#include "str.h"

namespace {

using byte = unsigned char;

// A destination as the model sees it.
struct field {
    char kind;           // 't' text, 'c' character, 'n' 16-bit, 'N' 32-bit
    std::uint16_t size;  // capacity of a text field
    bool touched = false;
    std::string text;    // a text field's stored bytes (or the character)
    std::int32_t number = 0;
};

bool quote(byte b) { return b == '"' || b == '\''; }

// ---- the model ---------------------------------------------------------------

struct model {
    const std::string& line;
    std::size_t at = 0;

    byte cur() const { return at < line.size() ? static_cast<byte>(line[at]) : 0; }

    // Blanks skipped; str_eol when nothing is left.
    std::int16_t skip() {
        while (cur() == ' ') ++at;
        return cur() == 0 ? str_eol : 0;
    }

    static void store(field& f, byte b) {
        if (f.size > 0 && f.text.size() < static_cast<std::size_t>(f.size - 1)) f.text.push_back(static_cast<char>(b));
    }

    std::int16_t quoted(field& f) {
        const byte q = cur();
        ++at;
        for (;;) {
            const byte b = cur();
            if (b < 0x20) return str_eol;
            ++at;
            if (b == q) return 0;
            store(f, b);
        }
    }

    std::int16_t take(char letter, field& f) {
        f.touched = f.size > 0 || f.kind != 't';
        switch (letter) {
        case 'k':  // up to a blank or control byte, or right after "="
            if (skip() != 0) return str_eol;
            while (cur() > 0x20) {
                const byte b = cur();
                ++at;
                store(f, b);
                if (b == '=') break;
            }
            return 0;
        case 'w':
            if (skip() != 0) return str_eol;
            if (quote(cur())) return quoted(f);
            while (cur() > 0x20) store(f, static_cast<byte>(line[at++]));
            return 0;
        case '*': {
            if (skip() != 0) return str_eol;
            const byte first = cur();
            if (!quote(first)) {
                while (cur() > 0x20) store(f, static_cast<byte>(line[at++]));
                return 0;
            }
            store(f, first);
            ++at;
            for (;;) {
                const byte b = cur();
                if (b < 0x20) return str_eol;
                store(f, b);
                ++at;
                if (b == first) return 0;
            }
        }
        case ',':
            if (quote(cur())) {
                const std::int16_t r = quoted(f);
                if (r == 0 && cur() >= 0x20) ++at;
                return r;
            }
            while (cur() >= 0x20) {
                const byte b = cur();
                ++at;
                if (b == ',') break;
                store(f, b);
            }
            return 0;
        case 'c':
            f.text = std::string(1, static_cast<char>(cur()));
            if (cur() == 0) return str_eol;
            ++at;
            return 0;
        default:
            return 0;
        }
    }

    static int digit(byte b, int radix) {
        int d = -1;
        if (b >= '0' && b <= '9') d = b - '0';
        else if (b >= 'a' && b <= 'z') d = b - 'a' + 10;
        else if (b >= 'A' && b <= 'Z') d = b - 'A' + 10;
        return d >= 0 && d < radix ? d : -1;
    }

    std::int16_t number(field& f, int radix) {
        f.touched = true;
        f.number = 0;
        if (skip() != 0) return str_eol;
        std::size_t p = at;
        const bool minus = radix == 10 && cur() == '-';
        if (minus) ++p;
        std::uint32_t v = 0;
        std::size_t digits = 0;
        // At most 140 bytes, the sign included.
        while (p < line.size() && p - at < ips_defsize && digit(static_cast<byte>(line[p]), radix) >= 0) {
            v = v * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit(static_cast<byte>(line[p]), radix));
            ++p;
            ++digits;
        }
        if (digits == 0) return ips_badnum;
        at = p;
        const std::int32_t value = static_cast<std::int32_t>(minus ? 0u - v : v);
        if (f.kind == 'n' && (value < -32768 || value > 32767)) return ips_badnum;
        f.number = value;
        return 0;
    }
};

constexpr std::uint16_t sizes[] = {0, 1, 2, 3, 7, 140, 300};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t lf = input.find('\n');
    std::string format = input.substr(0, lf == std::string::npos ? input.size() : lf);
    if (format.size() > 24) format.resize(24);
    format = format.substr(0, std::strlen(format.c_str()));
    const std::string rest = lf == std::string::npos ? std::string() : input.substr(lf + 1);
    const std::string line = rest.substr(0, std::strlen(rest.c_str()));

    // The destinations the letters take, in order, up to the first letter
    // the table does not know; capacities taken in turn from sizes[].
    std::vector<field> fields;
    std::vector<ips_arg> args;
    std::vector<std::unique_ptr<char[]>> texts;
    std::vector<std::unique_ptr<char>> chars;
    std::vector<std::unique_ptr<std::int16_t>> shorts;
    std::vector<std::unique_ptr<std::int32_t>> longs;
    fields.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == ' ' || c == 's') continue;
        if (c == 'k' || c == 'w' || c == '*' || c == ',') {
            const bool sized = i + 1 < format.size() && format[i + 1] == '>';
            const std::uint16_t cap = sized ? sizes[fields.size() % std::size(sizes)] : ips_defsize;
            fields.push_back(field{'t', cap, false, {}, 0});
            // Exactly the capacity, so that a byte past it is caught; one
            // byte at least, filled with a mark to see whether it was touched.
            texts.push_back(std::make_unique<char[]>(cap == 0 ? 1 : cap));
            std::memset(texts.back().get(), '#', cap == 0 ? 1 : cap);
            args.emplace_back(texts.back().get());
            if (sized) {
                args.emplace_back(static_cast<int>(cap));
                ++i;
            }
        } else if (c == 'c') {
            fields.push_back(field{'c', 1, false, {}, 0});
            chars.push_back(std::make_unique<char>('#'));
            args.emplace_back(chars.back().get());
        } else if (c == 'd' || c == 'h' || c == 'o' || c == 'b') {
            const bool wide = i + 1 < format.size() && format[i + 1] == 'l';
            if (i + 1 < format.size() && (format[i + 1] == 'l' || format[i + 1] == 's')) ++i;
            if (wide) {
                fields.push_back(field{'N', 0, false, {}, 0});
                longs.push_back(std::make_unique<std::int32_t>(-7));
                args.emplace_back(longs.back().get());
            } else {
                fields.push_back(field{'n', 0, false, {}, 0});
                shorts.push_back(std::make_unique<std::int16_t>(-7));
                args.emplace_back(shorts.back().get());
            }
        } else {
            break;
        }
    }

    // The model over the same format.
    model m{line};
    std::int16_t want = 0;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size() && want == 0; ++i) {
        const char c = format[i];
        if (c == ' ') continue;
        if (c == 's') {
            want = m.skip();
        } else if (c == 'k' || c == 'w' || c == '*' || c == ',' || c == 'c') {
            if (i + 1 < format.size() && format[i + 1] == '>' && c != 'c') ++i;
            want = m.take(c, fields[next++]);
        } else if (c == 'd' || c == 'h' || c == 'o' || c == 'b') {
            if (i + 1 < format.size() && (format[i + 1] == 'l' || format[i + 1] == 's')) ++i;
            const int radix = c == 'd' ? 10 : c == 'h' ? 16 : c == 'o' ? 8 : 2;
            want = m.number(fields[next++], radix);
        } else {
            want = ips_badfmt;
        }
    }

    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    const char* cursor = buf.data();
    const std::int16_t got = ips_vscan(&cursor, format.c_str(), args.data(), args.size());
    FUZZ_CHECK(got == want);
    FUZZ_CHECK(cursor >= buf.data() && cursor <= buf.data() + line.size());
    FUZZ_CHECK(static_cast<std::size_t>(cursor - buf.data()) == m.at);

    std::size_t t = 0, c = 0, n = 0, l = 0;
    for (const field& f : fields) {
        if (f.kind == 't') {
            const char* p = texts[t++].get();
            if (!f.touched) {
                FUZZ_CHECK(p[0] == '#');
                continue;
            }
            const void* nul = std::memchr(p, '\0', f.size);
            FUZZ_CHECK(nul != nullptr);
            FUZZ_CHECK(std::string(p) == f.text);
        } else if (f.kind == 'c') {
            const char ch = *chars[c++];
            FUZZ_CHECK(f.touched ? ch == f.text[0] : ch == '#');
        } else if (f.kind == 'n') {
            const std::int16_t v = *shorts[n++];
            FUZZ_CHECK(f.touched ? v == f.number : v == -7);
        } else {
            const std::int32_t v = *longs[l++];
            FUZZ_CHECK(f.touched ? v == f.number : v == -7);
        }
    }
    return 0;
}
