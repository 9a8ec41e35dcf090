// Number formatting and parsing in radixes 2 to 36, on 32-bit values that
// wrap silently.
#include "num.h"

const char num_digits[37] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

namespace {

inline bool radix_ok(std::int16_t radix) { return radix >= 2 && radix <= 36; }

// Value of a digit byte in the radix, or -1 when the byte is no digit of it.
int digit_value(unsigned char b, int radix) {
    const int highest_decimal = radix < 10 ? radix - 1 : 9;
    if (b >= '0' && b <= '0' + highest_decimal) return b - '0';
    if (radix > 10) {
        const int letters = radix - 10;
        if (b >= 'A' && b < 'A' + letters) return b - 'A' + 10;
        if (b >= 'a' && b < 'a' + letters) return b - 'a' + 10;
    }
    return -1;
}

}  // namespace

std::int16_t num_fmt(std::int32_t value, char* out, std::int16_t width, std::int16_t radix,
                     std::int16_t justify, std::int16_t terminate) {
    // A radix outside 2-36 has no digits to write: nothing is written and
    // the whole number counts as dropped.
    if (!radix_ok(radix)) {
        if (terminate != 0) out[0] = '\0';
        return 1;
    }
    const int room = width > 0 ? width : 0;
    int i = 0;
    std::int16_t overflow = 0;

    // Only decimal has a sign; the magnitude is taken in unsigned arithmetic
    // so that the most negative value comes out right.
    const bool negative = radix == 10 && value < 0;
    std::uint32_t v = static_cast<std::uint32_t>(value);
    if (negative) v = 0u - v;
    const std::uint32_t r = static_cast<std::uint32_t>(radix);

    do {
        const std::uint32_t q = v / r;
        if (i < room)
            out[i++] = num_digits[v - q * r];
        else
            overflow = 1;
        v = q;
    } while (v != 0);

    if (negative) {
        if (i < room)
            out[i++] = '-';
        else
            overflow = 1;
    }
    if (justify == 'r')
        while (i < room) out[i++] = ' ';
    // The digits came least significant first; reversing also moves the
    // blanks of a right-justified field to the front.
    for (int a = 0, b = i - 1; a < b; ++a, --b) {
        const char t = out[a];
        out[a] = out[b];
        out[b] = t;
    }
    if (justify == 'l')
        while (i < room) out[i++] = ' ';
    if (terminate != 0) out[i] = '\0';
    return overflow;
}

std::uint16_t num_parse(const char* text, std::uint16_t n, std::int32_t* result,
                        std::int16_t radix) {
    if (n == 0 || !radix_ok(radix)) {
        *result = 0;
        return 0;
    }
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    std::uint16_t used = 0;
    bool negative = false;
    if (radix == 10 && *p == '-') {
        negative = true;
        ++p;
        ++used;
        --n;
        if (n == 0) {
            *result = 0;
            return used;
        }
    }
    const std::uint32_t r = static_cast<std::uint32_t>(radix);
    std::uint32_t value = 0;
    // The NUL is no digit, so the walk never passes the end of the text.
    for (; n > 0; --n, ++p, ++used) {
        const int d = digit_value(*p, radix);
        if (d < 0) break;
        value = value * r + static_cast<std::uint32_t>(d);
    }
    if (negative) value = 0u - value;
    *result = static_cast<std::int32_t>(value);
    return used;
}
