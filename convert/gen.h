// Converter frame shared by the definition converters.
//
// The frame starts the program, prints the banner, takes the basename from
// the command line, opens the definition file and creates the four generated
// files, hands the language one logical line at a time, scans command words,
// values and numbers out of that line, and reports every error with the
// number and the text of the offending line. Whatever goes wrong, no
// generated file survives a failed run: every output is closed and deleted
// and the program ends with status 1.
//
// A tool describes itself with a gen_profile (banner, usage, extensions and
// two facilities a language may ask for) and hands its language driver to
// gen_main. The frame names no tool: each profile lives with its tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "front.h"
#include "iol.h"
#include "mem.h"

// ---- tool profile ----------------------------------------------------------

// The four outputs, in the order of opening, closing and deletion.
enum gen_outfile : int {
    gen_hdr = 0,   // header file
    gen_alloc = 1, // allocation file
    gen_ext = 2,   // external file
    gen_init = 3,  // initialization file
};
constexpr int gen_noutputs = 4;

struct gen_profile {
    const char* banner;   // banner line 1 (line 2 is front_notice)
    const char* usage;    // printed when the command line is not one basename
    const char* inext;    // extension of the definition file
    const char* outext[gen_noutputs];  // extensions of the outputs, by gen_outfile
    bool rawmode;  // the tool may set gen_rawmode
    bool getstr;   // the tool reads heap values with gen_getstr
};

// ---- frame state (one run per process) ----------------------------------------

constexpr std::uint16_t gen_linesize = 1024;  // logical line, NUL included
constexpr std::uint16_t gen_strsize = 140;    // gen_getstr's work buffer

extern const gen_profile* gen_prof;          // the running tool's profile
extern std::string gen_base;                 // basename as typed (any length)
extern std::string gen_inname;               // basename + input extension
extern std::string gen_outname[gen_noutputs];  // basename + output extensions
extern iol_file gen_input;                   // the definition file, raw bytes
extern char gen_line[gen_linesize];          // the current logical line
extern const char* gen_cursor;               // scan position inside gen_line
extern std::int16_t gen_lineno;              // physical lines read; 0 = none yet
extern bool gen_eof;                         // the input is used up
extern bool gen_rawmode;                     // lines only trimmed (profiles with rawmode)
// Where the lines stand in the definition as an editor counts them (a line
// ends at a line feed only, never at a byte 138, which the reader also takes
// as a line end): the line on which the current logical line begins, and
// the line of the physical line last read. 0 before the first line.
extern std::int32_t gen_firstline;
extern std::int32_t gen_lastline;
// The editor lines of the command word and of the value last taken
// (gen_getcmd; gen_getval, gen_getstr): where the author wrote them, also on
// a continued line. 0 before the first.
extern std::int32_t gen_wordline;
extern std::int32_t gen_valueline;
// The name of the header file that the allocation and external files
// include: the header's name as built, or, with --output-dir, its name in
// that directory (the files stand side by side there).
extern std::string gen_includename;

// ---- Linux options ------------------------------------------------------------

// --batch (front_batch): no banner, no key wait, every report as
// "FILE:LINE: error: ...", with the notes that explain it, and warnings.
// --warnings, --no-warnings, --warnings-as-errors: front_warntake.
// --line-directives: every generated line that carries text the author
// wrote, and the copied code section, stand behind #line directives that
// point the C compiler at the definition's own lines (gen_from).
extern bool gen_linedirs;
// --source-name=FILE: the name that reports and directives show instead of
// the input name (a build that converts a staged copy names the original).
extern std::string gen_srcname;
// --output-dir=DIR: the outputs are DIR/NAME.ext, NAME the basename's last
// component; empty: beside the basename.
extern std::string gen_outdir;
// The help lines of the frame's own options, for --help (a tool adds the
// warning options' front_warnhelp and its own).
constexpr int gen_noptionhelp = 5;
extern const char* const gen_optionhelp[gen_noptionhelp];

// Takes the options before the basename into the settings above and
// answers the positional arguments as an argument vector of old (argv[0]
// first, a null pointer last). An option error is reported as every tool
// reports one (front_optfail), after the banner (not under --batch).
std::vector<char*> gen_options(const gen_profile& profile, int argc, char** argv);

// A name as directives show it: --line-prefix-map=OLD=NEW turns a name that
// begins with OLD into NEW and the rest; of several maps the last given that
// matches is used, as the C compiler's -ffile-prefix-map does.
std::string gen_mapname(std::string_view name);

// ---- program frame ------------------------------------------------------------

// The whole run after the tool has started the runtime core (jmp_init, and
// whatever the tool starts on top of it): banner, gen_open, the driver,
// gen_close, runtime shutdown. Returns the exit status of a successful run
// (0); every failure leaves through gen_error.
int gen_main(const gen_profile& profile, int argc, char** argv, void (*driver)());

// The profile taken and the banner printed; gen_main's first step, separate
// so that tests can drive the frame line by line.
void gen_start(const gen_profile& profile);

// Checks the command line, builds the five names, opens the input and
// creates the four outputs (out_create), which only take their names when
// gen_close commits them. Returns only on success.
void gen_open(int argc, char** argv);

// gen_open's first step, for a run that creates no output: the command
// line checked (gen_usage unless it is one basename), and the basename and
// the input name taken from it; reports then name the definition.
void gen_takename(int argc, char** argv);

// Puts the line state back to before the first line and opens the named
// definition as the input; false when it cannot be opened.
bool gen_openinput(const std::string& name);

// --warnings-as-errors, once the definition is read and written: the
// warnings fail the run as an error would, its outputs deleted. The report
// names the whole file; the warnings stand above it.
void gen_warncheck();

// The usage line, then exit status 1 without a key wait.
[[noreturn]] void gen_usage();

// Closes the input and commits the four outputs after a successful run. A
// failed commit is an output failure like any other (gen_error).
void gen_close();

// The message, with the line number, the line and a key wait once a line
// has been read; then gen_abandon.
[[noreturn]] void gen_error(const char* message);

// The same error, and under --batch a note after it that says what the
// message alone leaves open: about the error's own line, or about noteline
// (0: the whole file), as "FILE:LINE: note: NOTE". The console form is the
// message alone, as ever.
[[noreturn]] void gen_error(const char* message, std::string_view note);
[[noreturn]] void gen_error(const char* message, std::string_view note, std::int32_t noteline);

// The same with a note that make() puts together (a std::string), about the
// error's line or about noteline; when there is no memory for the note, the
// error goes out alone.
template <class F>
[[noreturn]] void gen_errorwhy(const char* message, F&& make) {
    std::string note;
    if (!mem_try_uncounted([&] { note = make(); })) gen_error(message);
    gen_error(message, note);
}
template <class F>
[[noreturn]] void gen_errorwhy(const char* message, std::int32_t noteline, F&& make) {
    std::string note;
    if (!mem_try_uncounted([&] { note = make(); })) gen_error(message);
    gen_error(message, note, noteline);
}

// An error about a word of the line that the language did not take (an
// unknown option or command): gen_error, and when the line holds a tab, the
// note that says where (a tab is no separator).
[[noreturn]] void gen_worderror(const char* message, std::string_view note = {});

// A warning about a line (front_warn) whose text make() puts together; when
// there is no memory for it, a warning is still counted and shown, in a
// fixed text.
template <class F>
void gen_warnwhy(std::int32_t line, F&& make) {
    std::string text;
    if (mem_try_uncounted([&] { text = make(); })) front_warn(line, text);
    else front_warn(line, "a warning, which there is no memory to put in words");
}

// The report of --batch: "FILE:LINE: error: MESSAGE" (the message without
// its "? ") and the line as the ordinary report shows it, or
// "FILE: error: MESSAGE" before any line; nothing is allocated.
void gen_batchreport(const char* message);

// The input could not be opened: the report (under --batch with the
// system's reason), then exit status 1 with nothing to delete.
[[noreturn]] void gen_openfail();

// The code section, from the line after "code" to the end of the input,
// into the initialization file behind the heading "/* Inline code. */":
// always, or (heading_always false) only when there is a line to copy. Each
// line is mapped to the line where its text begins (gen_from). A '!' that
// C would read as an operator (!=, !x, !(, !!) cuts a line there, as it
// does everywhere; each such cut is a warning.
void gen_copycode(bool heading_always);

// Closes the input; jmp_abort then abandons the outputs created so far (none
// of them is left) and ends with status 1.
[[noreturn]] void gen_abandon();

// ---- lines and scanning ---------------------------------------------------------

// Reads the next logical line into gen_line and puts gen_cursor at its start.
// 0 when a line was read, 1 at the end of the input (gen_line is then empty
// and gen_eof set, and every later call answers 1 again).
std::int16_t gen_getline();

// The next command word, lower-cased, at most size-1 characters kept (a word
// ends after '='): true when a word was taken, false when the line is used
// up (the buffer is then empty).
bool gen_getcmd(char* buf, std::uint16_t size);

// The next value, case kept, quotes included, at most size-1 characters kept.
// A missing value or an unclosed quote is an error.
void gen_getval(char* buf, std::uint16_t size);

// The editor line of a position inside gen_line: the physical line that the
// text there was read from. 0 before the first line.
std::int32_t gen_lineat(const char* pos);

// The next value (at most 139 characters) as a new heap string whose address
// goes into *p; what *p held before is dropped. The strings live until the
// program ends. Only for a profile with getstr.
void gen_getstr(char** p);

// The whole text as a signed 16-bit number: an optional '-' and decimal
// digits, the low 16 bits kept. Anything else is "? Illegal number".
std::int16_t gen_getnum(const char* text);

// Section reader: the next line with a command word, which goes into word
// (lower-cased, at most size-1 characters kept); lines without a word are
// skipped. True for a command, false when the word is the keyword that ends
// the section. The end of the input before the keyword is gen_error(eofmsg).
bool gen_nextcmd(char* word, std::uint16_t size, const char* keyword, const char* eofmsg);

// A text option of a definition line ("file=", "desc=", ...), the text it
// sets (room for gen_strsize bytes) and, when given, where the line of its
// value goes (gen_valueline); a repeated option replaces the earlier value.
struct gen_option {
    const char* command;
    char* value;
    std::int32_t* line = nullptr;
};

// When word is one of the options, reads its value (at most 139 characters)
// into that option's text and answers true.
bool gen_textopt(const char* word, const gen_option* options, std::size_t n);
template <std::size_t N>
bool gen_textopt(const char* word, const gen_option (&options)[N]) {
    return gen_textopt(word, options, N);
}

// ---- output ----------------------------------------------------------------------

// printf into a new string.
[[gnu::format(printf, 1, 2)]] std::string gen_fmt(const char* format, ...);

// A piece of generated text: a text, or a number written in decimal as
// printf's %d writes it. The writers of the long repeated parts of an output
// (a line per field, per key, per item) put their lines together from pieces
// rather than through a format, which would be scanned again for every line.
class gen_piece {
public:
    gen_piece(const char* text) : data_(text), size_(std::char_traits<char>::length(text)) {}
    gen_piece(std::string_view text) : data_(text.data()), size_(text.size()) {}
    gen_piece(const std::string& text) : data_(text.data()), size_(text.size()) {}
    gen_piece(int number);
    gen_piece(const gen_piece&) = delete;  // a number's text lives inside the piece
    gen_piece& operator=(const gen_piece&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const char* data_;
    std::size_t size_;
    char digits_[12];
};

// How gen_put writes; nothing else calls these.
namespace gen_detail {

// Room for n bytes at the end of one output, for gen_put to fill at once (n
// at most 64 KiB); a write failure is reported as gen_printf reports it.
char* extend(gen_outfile out, std::size_t n);

// The longest line that gen_put puts together in the output's room; a
// longer one goes through putlong. Far below a block (64 KiB), so that a
// block written out to make room is always nearly full.
constexpr std::size_t putroom = 4096;

// The pieces one after the other into one output, when together they are
// longer than putroom.
void putlong(gen_outfile out, std::initializer_list<gen_piece> pieces);

// Copies a piece into an output's room. Most pieces are a few bytes long,
// which two overlapping fixed-size moves copy without a call into the
// library; a text whose length is known where it is written (a literal)
// takes its moves straight.
[[gnu::always_inline]] inline void copy(char* to, const char* from, std::size_t n) {
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

// The directives of gen_from and gen_own (--line-directives only).
void from(gen_outfile out, std::int32_t line);
void own(gen_outfile out);

}  // namespace gen_detail

// The pieces, one after the other, into one output; a write failure is
// reported as gen_printf reports it. The pieces of a line are copied
// straight into the output's room; inline, so that each piece is copied by
// moves of its own length wherever that is known.
[[gnu::always_inline]] inline void gen_put(gen_outfile out, std::initializer_list<gen_piece> pieces) {
    std::size_t total = 0;
    for (const gen_piece& p : pieces) total += p.size();
    if (total > gen_detail::putroom) {
        gen_detail::putlong(out, pieces);
        return;
    }
    char* to = gen_detail::extend(out, total);
    for (const gen_piece& p : pieces) {
        gen_detail::copy(to, p.data(), p.size());
        to += p.size();
    }
}

// --line-directives: where the text that follows in one output comes from.
// gen_from(out, line): the text the author wrote on that line of the
// definition; called before the line that carries it (then the line is the
// definition's in the compiler's count) or before the piece of a line that
// comes from another line than the text before it (the line is then broken
// there, between two tokens). Line 0 (a default, no author's text) changes
// nothing. gen_own(out): what follows is the generated file's own text
// again, numbered as its lines are (from the next line on). Directives are
// written only where the compiler's count would be wrong without them.
// Without --line-directives both do nothing.
inline void gen_from(gen_outfile out, std::int32_t line) {
    if (gen_linedirs && line != 0) gen_detail::from(out, line);
}
inline void gen_own(gen_outfile out) {
    if (gen_linedirs) gen_detail::own(out);
}

// One declaration, into the allocation file as it stands and into the
// external file behind "extern "; blank adds an empty line after each. A
// declaration that carries the author's text gives the line it was written
// on (gen_from).
inline void gen_decl(std::initializer_list<gen_piece> pieces, bool blank = false, std::int32_t line = 0) {
    gen_from(gen_alloc, line);
    gen_put(gen_alloc, pieces);
    gen_put(gen_alloc, {"\n"});
    gen_own(gen_alloc);
    if (blank) gen_put(gen_alloc, {"\n"});
    gen_from(gen_ext, line);
    gen_put(gen_ext, {"extern "});
    gen_put(gen_ext, pieces);
    gen_put(gen_ext, {"\n"});
    gen_own(gen_ext);
    if (blank) gen_put(gen_ext, {"\n"});
}

// Formatted text into one output. Any write failure is reported as
// "? Error writing output file" and ends the run.
[[gnu::format(printf, 2, 3)]] void gen_printf(gen_outfile out, const char* format, ...);
void gen_puts(gen_outfile out, const char* text);
