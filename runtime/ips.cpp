// Line scanner: the format engine and its field takers.
#include "ips.h"

#include "num.h"
#include "str.h"

namespace {

using byte = unsigned char;

// Bytes are compared as unsigned. Where char is signed, a byte of 0x80 or above would be negative
// and pass for a control byte, ending words and values early.
inline byte at(const char* p) { return static_cast<byte>(*p); }
inline bool is_quote(byte b) { return b == '"' || b == '\''; }

// The bytes after an opening quote up to the same quote, stored without the
// quotes. On success the cursor stands after the closing quote; a control
// byte (the NUL included) first means the quote is not closed, and the
// cursor is left on that byte.
std::int16_t take_quoted(const char** cursor, str_bounded& out) {
    const char* p = *cursor;
    // Remembering which quote opened the text lets the other kind stand inside it: "it's" is
    // stored as it's.
    const byte quote = at(p++);
    for (;;) {
        const byte b = at(p);
        // Tested before the step forward, so the cursor can't run past the NUL.
        if (b < 0x20) {
            *cursor = p;
            return str_eol;
        }
        ++p;
        if (b == quote) break;
        out.put(b);
    }
    *cursor = p;
    return 0;
}

// The scan engine over a typed argument list.
class engine {
public:
    // The engine owns nothing: the takers move the caller's cursor directly, while format and
    // arguments advance separately, since some letters use no argument and others two.
    engine(const char** cursor, const char* format, const ips_arg* args, std::size_t n)
        : cursor_(cursor), fmt_(format), args_(args), n_(n) {}

    // The first non-zero status ends the scan. Fields taken before it keep their stored values,
    // and later destinations are not touched.
    std::int16_t run() {
        for (;;) {
            while (*fmt_ == ' ') ++fmt_;
            if (*fmt_ == '\0') return 0;
            // The letter is passed over first, so that field finds a suffix such as ">" or "l" at
            // fmt_.
            const std::int16_t status = field(*fmt_++);
            if (status != 0) return status;
        }
    }

private:
    std::int16_t field(char letter) {
        switch (letter) {
        case 'k': return text_field(str_word);
        case 'w': return text_field(ips_word);
        case '*': return text_field(str_token);
        case ',': return text_field(ips_comma);
        case 'c': {
            char* dst = nullptr;
            if (!take_text(&dst)) return ips_badfmt;
            return ips_char(cursor_, dst);
        }
        case 's': return str_skipbl(cursor_);
        case 'd': return number(10);
        case 'h': return number(16);
        case 'o': return number(8);
        case 'b': return number(2);
        default: return ips_badfmt;
        }
    }

    // The argument order is destination, then capacity: "w>" takes a char* and then an integer.
    // Both are checked before the taker runs, so a bad argument leaves the line cursor where it
    // was.
    template <class Taker>
    std::int16_t text_field(Taker taker) {
        char* dst = nullptr;
        if (!take_text(&dst)) return ips_badfmt;
        std::uint16_t size = ips_defsize;
        if (*fmt_ == '>') {
            ++fmt_;
            if (!next(ips_arg::kind::capacity)) return ips_badfmt;
            size = args_[used_++].size;
        }
        return taker(cursor_, dst, size);
    }

    std::int16_t number(std::int16_t radix) {
        bool wide = false;
        // The suffix must touch its letter, as no blanks are skipped here. "ds" is one 16-bit
        // number, but "d s" is a number followed by the skip-blanks field.
        if (*fmt_ == 's') {
            ++fmt_;
        } else if (*fmt_ == 'l') {
            ++fmt_;
            wide = true;
        }
        if (wide) {
            if (!next(ips_arg::kind::number32)) return ips_badfmt;
            return ips_long(cursor_, args_[used_++].number32, radix);
        }
        if (!next(ips_arg::kind::number16)) return ips_badfmt;
        return ips_short(cursor_, args_[used_++].number16, radix);
    }

    bool take_text(char** dst) {
        if (!next(ips_arg::kind::text)) return false;
        *dst = args_[used_++].text;
        return true;
    }

    // The bounds test comes first, then the kind. The kind also guards the union in ips_arg: a
    // member is read only after its own kind was confirmed.
    bool next(ips_arg::kind k) const { return used_ < n_ && args_[used_].what == k; }

    const char** cursor_;
    const char* fmt_;
    const ips_arg* args_;
    std::size_t n_;
    std::size_t used_ = 0;
};

}  // namespace

std::int16_t ips_vscan(const char** cursor, const char* format, const ips_arg* args,
                       std::size_t n) {
    return engine(cursor, format, args, n).run();
}

std::int16_t ips_word(const char** cursor, char* out, std::uint16_t size) {
    str_bounded text(out, size);
    if (str_skipbl(cursor) == str_eol) {
        text.end();
        return str_eol;
    }
    std::int16_t status = 0;
    if (is_quote(at(*cursor))) {
        // The word ends at the closing quote even when text follows directly: "ab"cd stores ab and
        // leaves the cursor on c.
        status = take_quoted(cursor, text);
    } else {
        const char* p = *cursor;
        while (at(p) > 0x20) text.put(at(p++));
        *cursor = p;
    }
    // Reached after an unclosed quote as well, so the text gathered so far is finished before
    // str_eol goes back.
    text.end();
    return status;
}

// Blanks are not skipped first, so a quote counts only as the very first byte. From a b,,c three
// calls give "a b", an empty value and "c".
std::int16_t ips_comma(const char** cursor, char* out, std::uint16_t size) {
    str_bounded text(out, size);
    std::int16_t status = 0;
    if (is_quote(at(*cursor))) {
        status = take_quoted(cursor, text);
        // The byte after the closing quote is the separator, whatever it is.
        if (status == 0 && at(*cursor) >= 0x20) ++*cursor;
    } else {
        const char* p = *cursor;
        for (;;) {
            const byte b = at(p);
            // The cursor stays on the control byte, so a further call at the end of the line gives
            // another empty value with status 0.
            if (b < 0x20) break;
            ++p;
            if (b == ',') break;
            text.put(b);
        }
        *cursor = p;
    }
    text.end();
    return status;
}

// Blanks are not skipped, and a control byte other than NUL is taken like any character.
std::int16_t ips_char(const char** cursor, char* out) {
    *out = **cursor;
    if (*out == '\0') return str_eol;
    ++*cursor;
    return 0;
}

std::int16_t ips_long(const char** cursor, std::int32_t* result, std::int16_t radix) {
    if (str_skipbl(cursor) == str_eol) {
        *result = 0;
        return str_eol;
    }
    std::int32_t value = 0;
    // The count of bytes used serves twice: zero means no number was found, otherwise it moves the
    // cursor past the number.
    const std::uint16_t used = num_parse(*cursor, ips_defsize, &value, radix);
    // A sign alone is no number: without a digit the field is refused and
    // the cursor stays where the number was expected.
    const bool sign_only = used == 1 && **cursor == '-';
    if (used == 0 || sign_only) {
        *result = 0;
        return ips_badnum;
    }
    *cursor += used;
    *result = value;
    return 0;
}

std::int16_t ips_short(const char** cursor, std::int16_t* result, std::int16_t radix) {
    std::int32_t value = 0;
    const std::int16_t status = ips_long(cursor, &value, radix);
    if (status != 0) {
        *result = 0;
        return status;
    }
    // The cursor has already passed the number here, unlike when no digit was found. For 40000 in
    // radix 10, ips_long succeeds, the value exceeds 32767, and the result is 0 with ips_badnum.
    if (value < INT16_MIN || value > INT16_MAX) {
        *result = 0;
        return ips_badnum;
    }
    *result = static_cast<std::int16_t>(value);
    return 0;
}
