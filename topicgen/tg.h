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
#include <string>
#include <vector>

#include "runtime.h"

constexpr int tg_maxlines = 21;     // text lines of one page
constexpr int tg_namesize = 80;     // passage names, titles, passage words (with the NUL)
constexpr int tg_filesize = 32;     // file words of tags (with the NUL)
constexpr char tg_tagmark = '\x01'; // opens and closes the text of a tag

// One tag: a marked stretch of a text line, and the passage it refers to.
// The column, the length and the page number are as wide as a line can be
// long and a passage can have pages, so none of them ever wraps.
struct tg_tag {
    std::uint8_t row;       // text line within its page, from 1
    std::uint32_t column;   // first character in the line without marks, from 1
    std::uint32_t length;   // characters between the two marks
    std::uint32_t page;     // page within the passage, from 1
    char file[tg_filesize];
    char passage[tg_namesize];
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
    std::int64_t tag_words;      // lengths of both words of all its tags
    std::int64_t offset;         // help file offset of its header line
    std::uint32_t defined;       // tags that have their $tag line so far
    std::vector<std::unique_ptr<tg_page>> pages;
    std::vector<std::unique_ptr<tg_tag>> tags;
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
constexpr int tg_noptionhelp = 3;
extern const char* const tg_optionhelp[tg_noptionhelp];

// ---- the run -------------------------------------------------------------------

// The whole run of the tool: banner, files, passes, summary; the exit status.
int tg_main(int argc, char** argv);

// Names from the command line, the source opened and the help file created.
void tg_open(int argc, char** argv);

// The next line of the help source into tg_line, cleaned: bit 7 cleared, cut
// at the first CR, LF or NUL, trailing blanks removed. A line of any length
// is read, but tg_line keeps only the first tg_keep bytes of its text; the
// rest waits in the source for tg_linerest, or is passed over by the next
// read. The bytes consumed so far, 0 at the end of the source.
constexpr std::size_t tg_keep = 65536;
std::int32_t tg_getline();
// Hands the rest of the line's text to take(ctx, text, n), in pieces.
void tg_linerest(void (*take)(void* ctx, const char* text, std::size_t n), void* ctx);
// Passes over whatever is left of the line read, so that tg_srcpos stands
// at the start of the next one.
void tg_endline();
// Passes over the next line without counting it: the bytes consumed, 0 at
// the end of the source.
std::int64_t tg_passline();
// Moves the read position of the help source (64-bit); false on failure.
bool tg_seek(std::int64_t position);
// Forgets every byte held for a source that is no longer open.
void tg_linereset();

// The text of the line read (tg_line, then whatever of it tg_line could not
// hold) to sink in runs between its tag marks: sink.text(text, n) for
// characters, sink.blanks(n) for blanks, sink.mark() for each mark. Blanks
// at the end of what has come so far are held back until more text or a
// mark follows them, since the line's trailing blanks are not part of it.
template <class Sink>
class tg_marksplit {
public:
    explicit tg_marksplit(Sink& sink) : sink_(sink) {}

    void feed(const char* text, std::size_t n) {
        for (;;) {
            const void* m = std::memchr(text, tg_tagmark, n);
            const std::size_t run = m == nullptr ? n : static_cast<std::size_t>(static_cast<const char*>(m) - text);
            std::size_t k = run;
            while (k > 0 && text[k - 1] == ' ') --k;
            if (k == 0) {
                blanks_ += run;
            } else {
                flush();
                sink_.text(text, k);
                blanks_ = run - k;
            }
            if (m == nullptr) return;
            flush();  // a mark ends no line: the blanks before it are text
            sink_.mark();
            text += run + 1;
            n -= run + 1;
        }
    }

private:
    void flush() {
        if (blanks_ == 0) return;
        sink_.blanks(blanks_);
        blanks_ = 0;
    }

    Sink& sink_;
    std::size_t blanks_ = 0;
};

template <class Sink>
void tg_linetext(Sink& sink) {
    tg_marksplit<Sink> split(sink);
    split.feed(tg_line.data(), tg_line.size());
    tg_linerest([](void* s, const char* text, std::size_t n) { static_cast<tg_marksplit<Sink>*>(s)->feed(text, n); },
                &split);
}

// The error report: the source closed, the message and where it happened on
// the console, then the help file abandoned (jmp_abort), exit status 1.
[[noreturn]] void tg_error(const char* message);
// A failed write or close of the help file.
[[noreturn]] void tg_writefail();

// Whether the line read is a command line with this command word ("$page",
// "$end", "$tag"); cursor (when given) is left after the word.
bool tg_iscommand(const char* word, const char** cursor = nullptr);

// The three passes and the summary.
void tg_read();
std::int64_t tg_layout();
void tg_write();
void tg_close(std::int64_t size);
