// The reader of help files: the file is taken in whole and walked front to
// back exactly as topicgen writes it (index, end of index, then each
// passage's header, page lines, tag lines and page text), so that every
// offset is checked by being where the walk stands, and every count by the
// lines that follow.
#include "tg_help.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

// The walk over the bytes: where it stands, and the line it is on.
class tg_hwalk {
public:
    // Both references are kept, not copied. The bytes must outlive the walk and stay unchanged,
    // since each line handed out is a view into them.
    tg_hwalk(const std::string& bytes, std::string& error) : b_(bytes), error_(error) {}

    // The offset of the next unread byte, while lineno() counts the lines already read: 0 before
    // the first, then the number of the line last returned.
    std::int64_t at() const { return static_cast<std::int64_t>(pos_); }
    std::int32_t lineno() const { return line_; }
    bool atend() const { return pos_ == b_.size(); }

    // The next line, without its CR LF; false (and the error) when the file
    // ends before a CR LF does, what being what the line was to be.
    bool line(std::string_view& out, const char* what) {
        // Two failures are told apart: nothing left at all, and a last piece without its CR LF.
        // Neither moves the walk nor counts a line.
        if (pos_ >= b_.size()) return fail(pos_, std::string("expected ") + what + ", found the end of the file");
        const std::size_t end = b_.find("\r\n", pos_);
        if (end == std::string::npos)
            return fail(pos_, std::string("expected ") + what + " ended by CR LF, found the end of the file at byte " +
                                  std::to_string(b_.size()));
        out = std::string_view(b_).substr(pos_, end - pos_);
        // Kept so that bad() can turn a column into a file offset once pos_ has gone past the
        // line. For "$" read at byte 40, start_ is 40 and pos_ becomes 43.
        start_ = pos_;
        pos_ = end + 2;
        ++line_;
        return true;
    }

    // A report about the line last read (col bytes into it), or about byte at.
    bool bad(std::size_t col, const std::string& message) { return fail(start_ + col, message); }
    // The result is false every time, so a caller can report and leave in one return statement.
    bool fail(std::size_t at, const std::string& message) {
        error_ = "byte " + std::to_string(at) + ": " + message;
        return false;
    }

private:
    const std::string& b_;
    std::string& error_;
    std::size_t pos_ = 0;
    std::size_t start_ = 0;
    std::int32_t line_ = 0;
};

// The fields of a line, taken from the left: numbers of at least a number
// of digits, words without blanks, and the rest of the line.
class tg_hfields {
public:
    // The walk must have just read this very line, because reports count from its start. what is
    // kept as a bare pointer, so the caller's string has to live as long as this object.
    tg_hfields(std::string_view line, tg_hwalk& walk, const char* what) : s_(line), walk_(walk), what_(what) {}

    // Reads digits only, with no sign or leading blank. min is a lower bound and not a fixed
    // width: with min 2, "07" and "123" pass and "7" fails. The position moves only on success, so
    // found() shows the field that was refused.
    bool number(std::int64_t& v, int min, const char* field) {
        std::size_t n = 0;
        v = 0;
        while (at_ + n < s_.size() && s_[at_ + n] >= '0' && s_[at_ + n] <= '9') {
            // Refused on the thirteenth digit, before it is added. The largest value is thus
            // 999999999999, which cannot overflow 64 bits.
            if (n >= 12) return walk_.bad(at_, std::string("expected ") + field + " of " + what_ + ", found a number too large");
            v = v * 10 + (s_[at_ + n] - '0');
            ++n;
        }
        if (n < static_cast<std::size_t>(min))
            return walk_.bad(at_, std::string("expected ") + field + " of " + what_ + " (" + std::to_string(min) +
                                      " or more digits), found " + found());
        at_ += n;
        return true;
    }
    bool word(std::string_view& w, const char* field) {
        // find gives npos when no blank follows. The min turns that into the end of the line, so
        // the last word of a line needs no special case.
        const std::size_t end = std::min(s_.find(' ', at_), s_.size());
        if (end == at_) return walk_.bad(at_, std::string("expected ") + field + " of " + what_ + ", found " + found());
        w = s_.substr(at_, end - at_);
        at_ = end;
        return true;
    }
    // Takes exactly one blank. With two in a row, the second is left standing and makes a
    // following number() or word() fail.
    bool blank(const char* next) {
        if (at_ < s_.size() && s_[at_] == ' ') {
            ++at_;
            return true;
        }
        return walk_.bad(at_, std::string("expected a blank and ") + next + " of " + what_ + ", found " + found());
    }
    bool end() {
        if (at_ == s_.size()) return true;
        return walk_.bad(at_, std::string("expected the end of ") + what_ + ", found " + found());
    }
    // May be empty, and keeps any blanks inside it. That is why a title can be several words, or
    // none after its blank.
    std::string_view rest() {
        const std::string_view r = s_.substr(at_);
        at_ = s_.size();
        return r;
    }

private:
    // What stands where a field was expected: a few characters of it.
    std::string found() const {
        if (at_ >= s_.size()) return "the end of the line";
        const std::string_view f = s_.substr(at_, 16);
        return "\"" + std::string(f) + (s_.size() - at_ > 16 ? "...\"" : "\"");
    }

    std::string_view s_;
    tg_hwalk& walk_;
    const char* what_;
    std::size_t at_ = 0;
};

std::string tg_quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Appends to bytes without emptying it first; tg_hread clears it before the call.
bool tg_readall(const std::string& path, std::string& bytes, std::string& error) {
    // Cleared so that a value left by an earlier call is not reported as the reason. If the
    // library sets none, the messages below fall back to ENOENT or EIO.
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot be opened: ") + std::strerror(errno != 0 ? errno : ENOENT);
        return false;
    }
    // The last block is usually short, which makes read() fail although bytes did arrive, so
    // gcount() is asked as well. A file of 70000 bytes gives 65536, then 4464 with a failed read,
    // then 0, which ends the loop.
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) bytes.append(buf, static_cast<std::size_t>(in.gcount()));
    // Only bad() means a read error here; the fail and end-of-file states are the normal way out
    // of the loop.
    if (in.bad()) {
        error = std::string("cannot be read: ") + std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    return true;
}

// One index line, kept until its passage is reached. The line number serves only to point back to
// the index in a report.
struct tg_hindex {
    std::string_view name;
    std::int64_t offset;
    std::int32_t line;
};

// Reads one passage from where the walk stands and leaves the walk just after its last text line.
// p must come in empty, as pages and tags are appended; on failure it stays partly filled.
bool tg_hpassage_read(tg_hwalk& w, const tg_hindex& ix, tg_hpassage& p) {
    // The index offset is compared with the walk's place and never jumped to. The index must
    // therefore list passages in file order, with no gap or overlap between them.
    if (w.at() != ix.offset)
        return w.fail(static_cast<std::size_t>(w.at()), "expected the header line of passage " + tg_quoted(ix.name) +
                                                            ", which the index (line " + std::to_string(ix.line) +
                                                            ") puts at byte " + std::to_string(ix.offset));
    std::string_view line;
    const std::string what = "the header line of passage " + tg_quoted(ix.name);
    if (!w.line(line, what.c_str())) return false;
    p.offset = ix.offset;
    p.line = w.lineno();
    std::int64_t pages = 0, tags = 0, most = 0, widest = 0;
    if (line.empty() || line[0] != '$') return w.bad(0, "expected " + what + ", beginning with \"$\"");
    tg_hfields hf(line.substr(1), w, what.c_str());
    std::string_view name;
    // (A field's report counts from the line's start, one byte after "$".)
    if (!hf.word(name, "the passage name")) return false;
    if (name != ix.name) return w.bad(1, "expected " + what + ", found passage " + tg_quoted(name));
    // The order of these calls is the layout of the line, and the first failure stops the rest.
    // The title has no end mark of its own, so it must come last.
    if (!hf.blank("the page count") || !hf.number(pages, 2, "the page count") || !hf.blank("the tag count") ||
        !hf.number(tags, 2, "the tag count") || !hf.blank("the greatest line count") ||
        !hf.number(most, 2, "the greatest line count") || !hf.blank("the greatest width") ||
        !hf.number(widest, 2, "the greatest width") || !hf.blank("the title"))
        return false;
    p.name = name;
    p.title = hf.rest();
    // The column is that of the page count: in "$intro 00" the name fills columns 1 to 5, the
    // blank is 6 and the count starts at 7, which is 1 + 5 + 1.
    if (pages < 1) return w.bad(1 + name.size() + 1, "expected a page count of 1 or more in " + what);
    for (std::int64_t i = 0; i < pages; ++i) {
        const std::string pw = "page line " + std::to_string(i + 1) + " of passage " + tg_quoted(ix.name);
        if (!w.line(line, pw.c_str())) return false;
        tg_hfields pf(line, w, pw.c_str());
        std::int64_t off = 0, lines = 0, first = 0, last = 0;
        if (!pf.number(off, 6, "the text offset") || !pf.blank("the line count") ||
            !pf.number(lines, 2, "the line count") || !pf.blank("the first tag") ||
            !pf.number(first, 2, "the first tag") || !pf.blank("the last tag") || !pf.number(last, 2, "the last tag") ||
            !pf.end())
            return false;
        // This must stand before the resize below, so that a huge count in a damaged file cannot
        // ask for a huge allocation.
        if (lines > 21) return w.bad(7, "expected a line count of 0 to 21 in " + pw);
        // With 5 tags, "03 05" passes, while "05 03", "04 06" and "00 02" are refused. Only "00
        // 00" says that the page has no tags.
        if (first > last || last > tags || (first == 0) != (last == 0))
            return w.bad(10, "expected first and last tag numbers within the " + std::to_string(tags) +
                                 " tags of the passage, or both 00, in " + pw);
        tg_hpage page{};
        page.offset = off;
        page.first_tag = static_cast<std::uint32_t>(first);
        page.last_tag = static_cast<std::uint32_t>(last);
        // The views are empty for now. The size of text is itself the record of the line count,
        // read back by the row check and by the loop that fills the lines.
        page.text.resize(static_cast<std::size_t>(lines));
        p.pages.push_back(std::move(page));
    }
    for (std::int64_t i = 0; i < tags; ++i) {
        const std::string tw = "tag line " + std::to_string(i + 1) + " of passage " + tg_quoted(ix.name);
        if (!w.line(line, tw.c_str())) return false;
        tg_hfields tf(line, w, tw.c_str());
        std::int64_t row = 0, column = 0, length = 0, page = 0;
        tg_htag t{};
        if (!tf.number(row, 2, "the row") || !tf.blank("the column") || !tf.number(column, 2, "the column") ||
            !tf.blank("the length") || !tf.number(length, 2, "the length") || !tf.blank("the page") ||
            !tf.number(page, 2, "the page") || !tf.blank("the file word") || !tf.word(t.file, "the file word") ||
            !tf.blank("the passage word") || !tf.word(t.passage, "the passage word") || !tf.end())
            return false;
        // Has to come before the page is used as an index just below.
        if (page < 1 || page > pages)
            return w.bad(0, "expected a page from 1 to " + std::to_string(pages) + " in " + tw);
        const tg_hpage& pg = p.pages[static_cast<std::size_t>(page - 1)];
        const std::int64_t number = i + 1;
        // Ties the tag line to the page lines: if page 2 was given as "03 04", the third tag must
        // name page 2. A page with "00 00" refuses every tag, since numbers start at 1.
        if (number < pg.first_tag || number > pg.last_tag)
            return w.bad(0, "expected the page whose page line holds tag " + std::to_string(number) + " in " + tw);
        // The row can be checked now because the line count is known. Whether column and length
        // fit must wait until the text itself has been read.
        if (row < 1 || row > static_cast<std::int64_t>(pg.text.size()) || column < 1 || length < 1)
            return w.bad(0, "expected a row within the page's " + std::to_string(pg.text.size()) +
                                " lines, a column and a length of 1 or more, in " + tw);
        t.row = static_cast<std::uint32_t>(row);
        t.column = static_cast<std::uint32_t>(column);
        t.length = static_cast<std::uint32_t>(length);
        t.page = static_cast<std::uint32_t>(page);
        t.line = w.lineno();
        p.tags.push_back(t);
    }
    std::int64_t most_seen = 0, widest_seen = 0;
    for (std::size_t g = 0; g < p.pages.size(); ++g) {
        tg_hpage& pg = p.pages[g];
        const std::string gw = "page " + std::to_string(g + 1) + " of passage " + tg_quoted(ix.name);
        // Checked for a page without text lines too: its offset must still be where the walk
        // stands.
        if (w.at() != pg.offset)
            return w.fail(static_cast<std::size_t>(w.at()), "expected the text of " + gw + ", which its page line puts at byte " +
                                                                std::to_string(pg.offset));
        // lineno() is the line already read, hence the 1 added for the one to come.
        pg.line = w.lineno() + 1;
        for (std::size_t r = 0; r < pg.text.size(); ++r) {
            const std::string lw = "text line " + std::to_string(r + 1) + " of " + gw;
            if (!w.line(pg.text[r], lw.c_str())) return false;
            // Width is counted in bytes of the file, not in the longer UTF-8 forms that tg_hglyph
            // gives.
            widest_seen = std::max(widest_seen, static_cast<std::int64_t>(pg.text[r].size()));
        }
        most_seen = std::max(most_seen, static_cast<std::int64_t>(pg.text.size()));
    }
    // The header promised these maxima before any text was seen. Pages of 21 and 9 lines need a
    // greatest line count of 21. A mismatch is reported at the header, where the two numbers
    // stand.
    if (most_seen != most || widest_seen != widest)
        return w.fail(static_cast<std::size_t>(p.offset),
                      "expected the greatest line count " + std::to_string(most_seen) + " and width " +
                          std::to_string(widest_seen) + " of passage " + tg_quoted(ix.name) + " in its header, found " +
                          std::to_string(most) + " and " + std::to_string(widest));
    // Possible only now that the text views are filled; page and row were already checked, so both
    // lookups are in range. A tag at column 5 with length 4 needs a line of at least 8 bytes. The
    // sum is done in 64 bits so that large values cannot wrap round.
    for (const tg_htag& t : p.tags) {
        const std::string_view text = p.pages[t.page - 1].text[t.row - 1];
        if (std::int64_t{t.column} - 1 + t.length > static_cast<std::int64_t>(text.size()))
            return w.fail(static_cast<std::size_t>(p.offset),
                          "expected tag line " + std::to_string(t.line) + " to lie within text line " +
                              std::to_string(t.row) + " of page " + std::to_string(t.page) + " of passage " +
                              tg_quoted(ix.name) + " (" + std::to_string(text.size()) + " characters)");
    }
    return true;
}

std::string tg_lower(std::string_view s) {
    std::string r(s);
    // The cast matters for bytes above 127: a negative char passed to tolower is undefined
    // behaviour.
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// The name without its last extension, and the extension with its dot.
std::pair<std::string, std::string> tg_split(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a name and not an extension, so ".hlp" is all stem. "a.b.hlp" splits
    // into "a.b" and ".hlp".
    if (dot == std::string::npos || dot == 0) return {name, ""};
    return {name.substr(0, dot), name.substr(dot)};
}

// The character the PC screen shows for each byte (code page 437; NUL as a
// blank).
constexpr char16_t tg_cp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// Gives the UTF-8 form of one screen byte. The view points into a static table, so it stays valid
// after the call, but it has no terminating NUL to rely on.
std::string_view tg_hglyph(std::uint8_t byte) {
    // Built on the first call and kept; later calls only look up. Each entry has room for three
    // bytes of UTF-8 and a length.
    static const auto table = [] {
        std::array<std::array<char, 4>, 256> t{};
        for (std::size_t b = 0; b < 256; ++b) {
            const char32_t c = tg_cp437[b];
            auto& u = t[b];
            if (c < 0x80) {
                u = {static_cast<char>(c), 0, 0, 1};
            } else if (c < 0x800) {
                // Two bytes: 0x00E9 gives C3 A9, the top five bits in the first and the low six in
                // the second.
                u = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F)), 0, 2};
            } else {
                // Three bytes: 0x2591 gives E2 96 91. The table's values are 16 bits wide, so no
                // character needs a fourth, and the last slot can be used for the length.
                u = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (c & 0x3F)), 3};
            }
        }
        return t;
    }();
    const auto& u = table[byte];
    // (The fourth byte holds the length of a shorter sequence; 0 after three.)
    return {u.data(), u[3] == 0 ? std::size_t{3} : static_cast<std::size_t>(u[3])};
}

// The match is exact, letter case included, and the first of several passages with one name wins.
// The pointer is good only while passages is left unchanged.
const tg_hpassage* tg_hfile::find(std::string_view name) const {
    for (const tg_hpassage& p : passages)
        if (p.name == name) return &p;
    return nullptr;
}

// The names, titles, words and text lines stored in file are views into file.bytes. The bytes must
// therefore stay unchanged and in place while passages is in use; a copied tg_hfile would still
// view the original's bytes. After a failure, file may hold part of the result.
bool tg_hread(const std::string& path, tg_hfile& file, std::string& error) {
    file.path = path;
    file.bytes.clear();
    file.passages.clear();
    // The whole file must be in before the walk starts, as appending more could move the bytes
    // under the views.
    if (!tg_readall(path, file.bytes, error)) return false;
    tg_hwalk w(file.bytes, error);
    std::vector<tg_hindex> index;
    for (;;) {
        std::string_view line;
        if (!w.line(line, "an index line or \"$\"")) return false;
        // Only a line that is "$" alone ends the index; a passage header also begins with "$" but
        // goes on. An empty index is accepted, and then nothing may follow this line.
        if (line == "$") break;
        tg_hfields f(line, w, "an index line");
        tg_hindex ix{};
        if (!f.word(ix.name, "the passage name") || !f.blank("the offset") || !f.number(ix.offset, 6, "the offset") ||
            !f.end())
            return false;
        ix.line = w.lineno();
        index.push_back(ix);
    }
    // Gives each passage zeroed numbers and empty lists, the state tg_hpassage_read needs in order
    // to append.
    file.passages.resize(index.size());
    for (std::size_t i = 0; i < index.size(); ++i)
        if (!tg_hpassage_read(w, index[i], file.passages[i])) return false;
    // The last passage has no successor whose offset would show up stray bytes after it, so that
    // is checked here.
    if (!w.atend())
        return w.fail(static_cast<std::size_t>(w.at()),
                      "expected the end of the file after the last passage, found " +
                          std::to_string(file.bytes.size() - static_cast<std::size_t>(w.at())) + " more bytes");
    return true;
}

bool tg_hnames(std::string_view word, std::string_view path) {
    const std::size_t slash = word.rfind('/');
    if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
    const std::string w = tg_lower(word);
    const std::string name = tg_lower(std::filesystem::path(std::string(path)).filename().string());
    // A word such as "docs/" has nothing left after its slash and names no file.
    if (w.empty() || name.empty()) return false;
    const auto [wstem, wext] = tg_split(w);
    const auto [nstem, next] = tg_split(name);
    // Covers "guide.hlp" and plain "guide" for a file guide.hlp.
    if (w == name || w == nstem) return true;
    const auto help = [](const std::string& e) { return e == ".hlp" || e == ".hsc"; };
    // Lets "guide.hsc" name guide.hlp and the reverse. "guide.txt" does not, as both extensions
    // must be of the help kind.
    return wstem == nstem && help(wext) && help(next);
}

std::string tg_hbeside(std::string_view path, std::string_view word) {
    namespace fs = std::filesystem;
    // Empty when path is a bare file name. The joined names below are then bare too, and the
    // directory scan uses "." in its place.
    const fs::path dir = fs::path(std::string(path)).parent_path();
    std::error_code ec;
    // Only a file beside this one: a word's directories are left aside.
    const std::size_t slash = word.rfind('/');
    if (slash != std::string_view::npos) word.remove_prefix(slash + 1);
    if (word.empty() || word == "." || word == "..") return {};
    // The word as it stands first, then any help file it names.
    const fs::path exact = dir / std::string(word);
    // The error_code form answers false on a failure instead of throwing, and the search goes on
    // to the scan.
    if (fs::is_regular_file(exact, ec)) return exact.string();
    std::string found;
    // A directory that cannot be opened or read ends the loop without a report, and what was found
    // so far is returned.
    for (fs::directory_iterator it(dir.empty() ? fs::path(".") : dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // tg_hnames would also accept a .hsc source, so the extension is tested first: the scan
        // gives back only .hlp files, in any letter case.
        if (tg_lower(tg_split(name).second) != ".hlp" || !tg_hnames(word, name)) continue;
        if (!it->is_regular_file(ec)) continue;
        // Directory order is not fixed, so the smallest name is kept to give the same answer each
        // time. If INTRO.HLP and intro.hlp both match "intro", INTRO.HLP wins, capitals sorting
        // first.
        if (found.empty() || name < fs::path(found).filename().string()) found = (dir / name).string();
    }
    return found;
}
