// topicgen, the help compiler: the passage, page and tag records that the
// reading pass builds from the help source, and the passes over them.
//
// The compiler keeps counts, lengths, names and positions only; the text of
// the pages stays in the help source and is copied from there a second time
// when the help file is written.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime.h"
#include "mem.h"
#include "tg_help.h"

constexpr int tg_maxlines = 21;     // text lines of one page
constexpr int tg_namesize = 80;     // passage names, titles, passage words (with the NUL)
constexpr int tg_filesize = 32;     // file words of tags (with the NUL)
constexpr char tg_tagmark = '\x01'; // opens and closes the text of a tag

// Room for more elements (characters) at the end of c, grown by doubling;
// false when there is no memory for it.
template <class C>
bool tg_room(C& c, std::size_t more) {
    if (c.size() + more <= c.capacity()) return true;
    const std::size_t want = c.size() + more;
    return mem_reserve(c, want > 2 * c.capacity() + 16 ? want : 2 * c.capacity() + 16);
}

// One tag: a marked stretch of a text line, and the passage it refers to.
// The column and the length are as wide as a line can be long, so neither
// ever wraps. Its two words are not held here but in its passage's
// tag_words, one after the other in the order of the tags; its page is the
// page whose tag numbers hold its own.
struct tg_tag {
    std::uint32_t column;      // first character in the line without marks, from 1
    std::uint32_t length;      // characters between the two marks
    std::int32_t line;         // source line of its $tag line; 0 until it has one
    std::uint8_t row;          // text line within its page, from 1
    std::uint8_t file_len;     // its file word (at most 31 characters)
    std::uint8_t passage_len;  // its passage word (at most 79 characters)
};

struct tg_page {
    std::int64_t source;     // help source offset of the line after the one opening the page
    std::uint16_t lines;     // text lines, 0 to 21
    std::int64_t bytes;      // sum of (line length without marks + 2)
    std::uint32_t first_tag; // numbers within the passage from 1; 0 when none
    std::uint32_t last_tag;
    std::int64_t offset;     // help file offset of its first text line
    std::int32_t line;       // source line of the line opening the page
};

struct tg_passage {
    char name[tg_namesize];
    char title[tg_namesize];
    std::uint16_t name_len;
    std::uint16_t title_len;
    std::uint32_t page_count;
    std::uint32_t tag_count;
    std::uint16_t most_lines;    // largest line count of its pages
    std::uint32_t widest;        // longest text line without marks
    std::int64_t offset;         // help file offset of its header line
    std::int64_t fixed_len = -1; // bytes of its header and tag lines; -1 until laid out
    std::uint32_t defined;       // tags that have their $tag line so far
    std::int32_t line;           // source line of its header line
    std::vector<std::unique_ptr<tg_page>> pages;
    std::vector<tg_tag> tags;
    std::string tag_words;       // the file and passage words of its defined tags
};

// ---- run state ---------------------------------------------------------------

extern std::vector<std::unique_ptr<tg_passage>> tg_passages;
extern std::int64_t tg_namesum;     // sum of the passage name lengths
extern std::string tg_line;         // the line last read, as cleaned by tg_getline
extern std::int16_t tg_lineno;      // lines read so far, in all passes
extern std::int32_t tg_srcline;     // the source line last read (reports of --batch)
extern std::int64_t tg_srcpos;      // help source bytes consumed by those lines
extern char tg_curname[tg_namesize]; // the passage most recently begun
extern std::string tg_inname;       // help source name
extern std::string tg_outname;      // help file name
extern iol_file tg_input;
extern int tg_output;               // the help file's number in the output module

extern const char tg_banner[];
extern const char* const tg_usagetext[6];  // one entry a line, "" an empty one

// Linux options: --batch (front_batch: no banner, reports as
// "FILE:LINE: error: ...") and --source-name=FILE (the help source's name to
// show in them).
extern std::string tg_srcname;
constexpr int tg_noptionhelp = 10;
extern const char* const tg_optionhelp[tg_noptionhelp];

// ---- the run -------------------------------------------------------------------

// The whole run of the tool: banner, files, passes, summary; the exit status.
int tg_main(int argc, char** argv);

// Names from the command line, the source opened and the help file created.
void tg_open(int argc, char** argv);

// The next line of the help source into tg_line, cleaned: bit 7 cleared, cut
// at the first CR, LF or NUL, trailing blanks removed. A line of any length
// is read, but tg_line keeps only the first tg_keep bytes of its text; the
// rest waits in the source for tg_nextpiece, or is passed over by the next
// read. False at the end of the source.
constexpr std::size_t tg_keep = 65536;
bool tg_getline();
// Whether tg_line holds the whole text of the line read (as it does for
// every line shorter than tg_keep): then its trailing blanks are gone,
// nothing waits for tg_nextpiece beyond it, and marks (when given) gets the
// places of its tag marks in tg_line, in order, as the scan that read the
// line found them.
bool tg_linewhole(std::span<const std::uint16_t>* marks = nullptr);
// The pieces of the text of the line read, in turn: tg_line first, then
// whatever of the line tg_line could not hold, straight from the stream. A
// piece stays valid until the next call. False when the text is over.
bool tg_nextpiece(std::string_view& piece);
// The next line that is no command line with this command word, as
// tg_getline reads it (lines with that word read over, tg_iscommand); false
// at the end of the source. For the writing pass, which passes over the
// $tag lines between the text lines of a page.
bool tg_gettext(std::string_view word);
// Passes over whatever is left of the line read, so that tg_srcpos stands
// at the start of the next one.
void tg_endline();
// Passes over the next line without counting it; false at the end of the
// source.
bool tg_passline();
// Moves the read position of the help source (64-bit); false on failure.
bool tg_seek(std::int64_t position);
// Forgets every byte held for a source that is no longer open.
void tg_linereset();

// The text of the line read in runs between its tag marks: characters,
// blanks, and each mark. Blanks are held back until more text or a mark
// follows them, since the line's trailing blanks are not part of it.
enum class tg_runkind : std::uint8_t { text, blanks, mark };
struct tg_run {
    tg_runkind kind;
    std::string_view text;  // the characters of a text run
    std::size_t n;          // characters of a text run, or blanks
};
struct tg_linerun {
    std::string_view piece;  // what is left of the piece being split
    std::size_t blanks = 0;  // blanks held back
};
// The next run of the line read; false at its end.
bool tg_nextrun(tg_linerun& line, tg_run& run);

// The error report: the source closed, the message and where it happened on
// the console, then the help file abandoned (jmp_abort), exit status 1.
[[noreturn]] void tg_error(const char* message);
// A failed write or close of the help file.
[[noreturn]] void tg_writefail();

// Whether the line read is a command line with this command word ("$page",
// "$end", "$tag"); cursor (when given) is left after the word.
bool tg_iscommand(std::string_view word, const char** cursor = nullptr);

// ---- checks ------------------------------------------------------------------------
// The reading pass checks what the help run time would show badly: a text
// line wider than tg_screenwidth, a title cut at 79 characters and a second
// passage of one name, each a warning about its source line. They are made
// when tg_checks is set: under --batch or --warnings (front_warnshown), and
// by --check.
extern bool tg_checks;
void tg_warnwide(std::int32_t line, std::int64_t width);
void tg_warncut(std::int32_t line);
void tg_warntwice(const tg_passage& p);
// Before the reading pass of a conversion: its reports are kept, to be shown
// in the order of their lines by tg_checkown (or before an error).
void tg_checkstart();
// After the reading pass of a conversion: every tag whose file word names
// the help file being made (or its source) must name one of its passages.
void tg_checkown();

// The run of --check over help sources and help files (a name ending in
// .hlp, letter case ignored), with the help keys of page definitions:
// every report in the line form, each file's together in the order of its
// lines; the exit status (1 on any error, or on a warning under
// --warnings-as-errors). A help source is read by the reading pass, whose
// errors end the run as in a conversion (the reports so far shown first).
int tg_checkmain(const std::vector<std::string>& files, const std::vector<std::string>& pages);
void tg_checkflush();
// The reading pass over one more help source, for --check: tg_passages
// holds its passages afterwards.
void tg_readsource(const std::string& path);

// The run of --html: one HTML page per help file in dir; the exit status.
int tg_htmlmain(const std::string& dir, const std::vector<std::string>& files);

// The three passes and the summary.
void tg_read();
std::int64_t tg_layout();
void tg_write();
void tg_close(std::int64_t size);
