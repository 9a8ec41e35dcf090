// Text routines: strings and memory, file names, line cursors. They work on
// NUL-terminated byte strings, take 16-bit sizes (a size counts the NUL),
// never allocate and never print. Bytes compare as unsigned values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A text field of a given size (the NUL counted) being filled byte by byte:
// bytes are stored while there is room and dropped after it, so a word that
// is too long is consumed whole and stored cut; end() terminates the text. A
// size of 0 leaves no room, not even for the NUL.
class str_bounded {
public:
    str_bounded(char* out, std::uint16_t size)
        : out_(out), size_(size), room_(size == 0 ? 0 : static_cast<std::uint16_t>(size - 1)) {}
    void put(unsigned char b) {
        if (stored_ < room_) out_[stored_++] = static_cast<char>(b);
    }
    // n bytes at once, as n calls of put would store them.
    void put(const char* bytes, std::size_t n) {
        const std::size_t left = static_cast<std::size_t>(room_ - stored_);
        const std::size_t k = n < left ? n : left;
        if (k == 0) return;
        std::memcpy(out_ + stored_, bytes, k);
        stored_ = static_cast<std::uint16_t>(stored_ + k);
    }
    // The same with the letters A-Z lower-cased on the way.
    void put_lower(const char* bytes, std::size_t n);
    void end() {
        if (size_ != 0) out_[stored_] = '\0';
    }

private:
    char* out_;
    std::uint16_t size_;
    std::uint16_t room_;
    std::uint16_t stored_ = 0;
};

// ---- the byte search --------------------------------------------------------
//
// What str_find stops at: any of the first nbytes of bytes; any place where
// the first byte of one of the first npairs pairs stands and its second byte
// follows; with high, any byte 0x80-0xFF; and, of the first nends bytes of
// ends (the line ends of a search for the lines that hold a stop), each one
// that is the first of them after another stop.
struct str_stops {
    std::uint8_t bytes[8] = {};
    std::uint8_t nbytes = 0;
    std::uint8_t pairs[8][2] = {};
    std::uint8_t npairs = 0;
    bool high = false;
    std::uint8_t ends[2] = {};
    std::uint8_t nends = 0;
};

// The stop sets the project searches for. The search is built for each of
// them alone (a program holds only the searches it uses), so a new one is
// added here and to the list in str_find.cpp.
//   str_linestops: where the line reader must look (LF, byte 138, Ctrl-Z).
//   str_lineends: the end of a line (LF, byte 138).
//   str_cleanstops: what the line cleaner changes or ends at (NUL, quotes,
//     the comment mark, bytes with bit 7 set).
//   str_textstops: what the text of a help line must look at (CR, LF, NUL,
//     bytes with bit 7 set).
//   str_diagstops: where diagsift's line test can find a text from: the
//     byte pairs "rr", "rn", "Fa", "FA", "ef", "e:" and "e[", one of which
//     stands in each text it looks for, and an ESC (which may hide a text
//     behind an escape sequence); and the end (LF, byte 138) of each line
//     that holds one of them.
inline constexpr str_stops str_linestops = {{'\n', 138, 26}, 3};
inline constexpr str_stops str_lineends = {{'\n', 138}, 2};
inline constexpr str_stops str_cleanstops = {{0, '"', '\'', '!'}, 4, {}, 0, true};
inline constexpr str_stops str_textstops = {{'\r', '\n', 0}, 3, {}, 0, true};
inline constexpr str_stops str_diagstops = {
    {0x1B}, 1, {{'r', 'r'}, {'r', 'n'}, {'F', 'a'}, {'F', 'A'}, {'e', 'f'}, {'e', ':'}, {'e', '['}}, 7, false,
    {'\n', 138}, 2};

// The places of the first stops of S in [p, end), up to max of them, in
// order, as offsets from p, stored into at; the count stored, below max only
// when the range has no more stops. after_stop: a stop other than a line end
// stands before p, and no line end between it and p (as when the search goes
// on after such a stop), so that the first line end counts. Only [p, end) is
// read: a pair whose first byte is the last byte of the range does not stop
// the search there. The line reader, the line cleaner, topicgen's reader and
// diagsift's scan go through it, so it is written for speed (thirty-two
// bytes a step where the machine has SSE2); its result is exactly that of a
// plain byte-by-byte walk.
template <const str_stops& S>
std::size_t str_findall(const std::uint8_t* p, const std::uint8_t* end, std::size_t* at, std::size_t max,
                        bool after_stop = false);

// The first place in [p, end) where a stop of S stands, or end when there is
// none.
template <const str_stops& S>
const std::uint8_t* str_find(const std::uint8_t* p, const std::uint8_t* end) {
    std::size_t at = 0;
    return str_findall<S>(p, end, &at, 1) == 1 ? p + at : end;
}

// Cursor status: the line is used up, or a quote is not closed.
constexpr std::int16_t str_eol = 801;

// ---- strings and memory ----------------------------------------------------

// Copies src with its NUL to dst (which must hold it); dst.
char* str_cpy(char* dst, const char* src);
// Appends src to the text in dst (which must hold both); dst.
char* str_cat(char* dst, const char* src);
// 1 when the two texts are equal byte for byte, else 0.
std::int16_t str_eq(const char* a, const char* b);
// The bytes before the NUL, as a 16-bit count (64K bytes or more wrap).
std::uint16_t str_len(const char* s);
// The characters the text shows when each escape byte and the byte after it
// count as one, and an escape just before the NUL as none.
std::uint16_t str_vlen(const char* s, std::uint16_t escape);
// Cuts from the end of s every byte up to 0x20 (set null) or every byte of
// set, back to the first one that stays; s.
char* str_trim(char* s, const char* set);
// The letters A-Z (str_lwr) or a-z (str_upr) of s changed in place; other
// bytes, 0x80-0xFF included, stay; s.
char* str_lwr(char* s);
char* str_upr(char* s);
// n bytes from src to dst, first byte first (an overlapping copy to a
// higher address repeats the leading bytes); dst.
void* str_memcpy(void* dst, const void* src, std::uint16_t n);
// n bytes of dst set to 0 (str_memclr) or to the low byte of value; dst.
void* str_memclr(void* dst, std::uint16_t n);
void* str_memset(void* dst, std::uint16_t n, std::uint16_t value);
// -1, 0 or 1 as the first n bytes of a compare below, equal to or above
// those of b, as unsigned bytes; a NUL does not stop the comparison.
std::int16_t str_memcmp(const void* a, const void* b, std::uint16_t n);
// The first place in text where sought stands, or null; null too for an
// empty sought text.
const char* str_str(const char* text, const char* sought);
inline char* str_str(char* text, const char* sought) {
    return const_cast<char*>(str_str(static_cast<const char*>(text), sought));
}
// The first byte of s equal to c (never its NUL), or null.
const char* str_chr(const char* s, std::uint16_t c);
inline char* str_chr(char* s, std::uint16_t c) {
    return const_cast<char*>(str_chr(static_cast<const char*>(s), c));
}
// 1 when the byte c occurs in s (its NUL not counted), else 0.
std::int16_t str_isin(std::uint16_t c, const char* s);

// ---- file names ----------------------------------------------------------------
// '/' counts as a directory separator like '\' and ':'.

// 1 when s holds '*' or '?', else 0.
std::int16_t str_haswild(const char* s);
// 1 when the name holds a wildcard or has no dot (a pattern that matches
// loosely), else 0.
std::int16_t str_fnloose(const char* name);
// 1 when the DOS wildcard pattern matches the name, else 0: "*" swallows the
// rest of a name part and never backs off, "?" takes one byte, a pattern
// without a dot ignores the extension, an empty pattern matches anything.
std::int16_t str_fnmatch(const char* pattern, const char* name);
// The length of the path's directory part: the index after its last
// separator ('\', ':' or '/'), 0 when it has none.
std::uint16_t str_fnpos(const char* path);

// ---- line cursors --------------------------------------------------------------
// The cursor is a pointer into a line that these move forward; they answer 0,
// or str_eol when the line is used up (or a quote is not closed).

// Cleans a definition line in place: bit 7 of every byte before the comment
// cleared, the comment ("!" outside quotes) and trailing bytes up to 0x20
// cut; 1 when it then ends in "&" (removed: the next line continues it),
// else 0.
std::int16_t str_cleanline(char* line);
// Moves the cursor over blanks; str_eol when it then stands on the NUL.
std::int16_t str_skipbl(const char** cursor);
// After blanks, the word up to a byte up to 0x20, or up to and with "=";
// consumed whole and stored cut to size - 1 bytes; str_eol with an empty out
// when no word is left.
std::int16_t str_word(const char** cursor, char* out, std::uint16_t size);
// str_word with the stored word lower-cased, as str_lwr would leave it.
std::int16_t str_lword(const char** cursor, char* out, std::uint16_t size);
// After blanks, a token: a quoted text with both quotes (str_eol, cursor on
// the line's end, when the quote is not closed) or the bytes up to a blank
// or a byte below 0x20; consumed whole and stored cut to size - 1 bytes.
std::int16_t str_token(const char** cursor, char* out, std::uint16_t size);
