// The Linux layer under the runtime core: screen, keyboard, break key, files,
// directories, child processes, clock and memory faults. Everything that touches the operating system lives
// behind this header; the runtime and the tools never include a system header
// for these services themselves.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- start -------------------------------------------------------------

// Called once by jmp_init before anything else. Makes sure descriptors 0, 1
// and 2 are open (a closed one is pointed at /dev/null, so that a file opened
// later never gets handle 0), and registers the flush and terminal restore
// that must run on every exit path.
void plat_start();

// The system's reason for the failure of the platform call just made (an
// open that answered -1, say) as a short text ("No such file or directory");
// the text stays valid until the next call of this function.
const char* plat_errtext();

// ---- screen --------------------------------------------------------------

constexpr int plat_rows = 25;
constexpr int plat_cols = 80;
constexpr int plat_rowbytes = plat_cols * 2;  // a row of two-byte cells
constexpr int plat_screen_bytes = plat_rows * plat_rowbytes;

// The in-memory text screen: 25 x 80 cells of (character, attribute),
// exact whenever it is asked for (what the console's scrolling deferred is
// applied first). A pointer taken before the console writes or scrolls
// again may show stale characters: ask again.
std::uint8_t* plat_screen();

// The console's own way into the screen, which lets it scroll in constant
// time. The cells of one row (0-based), as far as their character bytes go
// (the even bytes of the 160): the screen's row, or the row where a deferred
// scroll keeps it, whose attribute bytes mean nothing. Valid until the next
// call of plat_screen or plat_screen_lift.
std::uint8_t* plat_screen_row(int row);
// The character bytes of whole rows top to bottom (0-based, on the screen)
// move up by count rows, and the rows that come in at the bottom are
// cleared to 0; attributes stay. Deferred until the screen is asked for:
// each row of count costs the same whatever the height.
void plat_screen_lift(int top, int bottom, int count);

// Video mode: 7 for monochrome, 3 for colour (the default).
int plat_video_mode();

// Hardware cursor, 0-based screen row and column. At start it stands on the
// last row, column 0, where a shell prompt leaves a terminal.
void plat_get_cursor(int* row, int* col);
void plat_set_cursor(int row, int col);

// ---- rendering of console output on standard error ----------------------
// The console reports what it does; the layer turns it into text on stderr:
// a line that is well-formed UTF-8 with no C1 control (U+0080-U+009F) and
// no bidirectional or invisible format character (U+200B-U+200F,
// U+2028-U+202E, U+2066-U+2069, U+FEFF) as that UTF-8, any other as code
// page 437 glyphs, control bytes as their glyphs in both, LF line ends. No
// byte rendered ever moves the cursor of a terminal or ends a line: only
// the console's own line end does. The eager wrap is not reported (a line
// stays one line). Output is buffered in fixed buffers, never allocated: on
// a terminal up to the end of each line, elsewhere into larger writes.

// n bytes shown as glyphs in the current line: what the console writes on
// the screen, and text beside it (a file name in a report that editors
// read), which moves no cursor of the screen. A UTF-8 name in a line that is
// valid UTF-8 stays itself; control bytes show as their glyphs.
void plat_render(const void* bytes, std::size_t n);
// The line's end ('\n'); a CR held back just before it is dropped.
void plat_render_newline();
// A carriage return: held back, and shown as its glyph unless the line's
// end follows it (a CR LF line end of a text shows nothing but the end).
void plat_render_cr();

// Writes out everything buffered. Called before every key wait, every child
// process and every exit (the exit paths are covered by plat_start).
void plat_flush();

// ---- keyboard --------------------------------------------------------------

// One PC keystroke.
struct plat_key {
    std::uint8_t ascii;
    std::uint8_t scan;
    std::uint8_t shift;  // bit 0 right Shift, bit 1 left Shift, bit 2 Ctrl, bit 3 Alt
};

// True when a keystroke is waiting; never consumes it, never blocks.
bool plat_key_ready();

// Waits for the next keystroke and removes it. When standard input has ended
// (or is closed) it answers {0, 0, 0} at once, every time.
plat_key plat_key_read();

// Shift state that goes with the last keystroke read.
std::uint8_t plat_shift_state();

// Terminal-mode translation: turns the bytes a terminal sends for one key
// into a PC keystroke. Returns the number of bytes used (at least 1 when n > 0).
// Exposed so tests can feed it escape sequences directly. A sequence the PC
// keyboard has no key for, or one cut short, gives {0, 0, 0}; a character
// beyond ASCII (UTF-8) gives its code page 437 byte when there is one.
std::size_t plat_term_translate(const std::uint8_t* bytes, std::size_t n, plat_key* out);

// ---- break key -----------------------------------------------------------

// Installs a SIGINT handler that only stores 1 into *flag; the previous
// action is saved. Restore puts it back.
void plat_break_install(volatile std::sig_atomic_t* flag);
void plat_break_restore();
// Records a break as the handler would (while the hooks are installed).
void plat_break_note();

// ---- termination signals ------------------------------------------------------
// SIGTERM, SIGHUP and SIGQUIT (and SIGINT wherever it is not the break key:
// before the break hooks are in and after they are out) end a tool by the
// same signal, as they always did, so that a caller sees what happened; but
// first the running child's process group is ended (plat_child_group), and
// every child of a tool that reaps its descendants (plat_reap_descendants),
// the termination duty runs (the output module deletes what a failed run must
// not leave) and the terminal is put back if a key wait had changed its
// mode. A signal the tool was
// started with ignored (nohup) stays ignored. SIGXFSZ does not end a tool: a
// write beyond the file size limit (ulimit -f) fails, as on a full disk.
// Installed by jmp_init; the dispositions stay until the process ends.
void plat_signal_install();

// The duty a termination signal runs before the tool dies by it. It runs
// inside the signal handler, so it may only use calls that are safe there
// (plat_unlink_exact) and must not allocate. One duty; null for none.
void plat_termination_duty(void (*duty)());

// Holds the termination signals back until the matching release; one that
// arrives meanwhile is delivered at the release. Holds nest. What the duty
// reads is only ever changed while they are held, so that it never finds
// it half changed.
void plat_hold_signals();
void plat_release_signals();

// The process group of the child that runs now (0: none). A termination
// signal ends that whole group with SIGKILL before the duty runs and the
// tool ends, so that no child outlives a killed tool and none writes a file
// after it was deleted.
void plat_child_group(int group);

// Deletes exactly this path (no case lookup); safe in a signal handler.
// 0 or -1.
int plat_unlink_exact(const char* path);

// ---- files -----------------------------------------------------------------

enum class plat_open_mode {
    read,        // read-only; an existing name is looked up ignoring case
    write,       // write-only, create or truncate
    append,      // write-only, every write at the end, create when absent
    readwrite,   // read and write, create or truncate
};

// Opens a file in binary mode; new files get 0666 less the umask. Opening a
// directory fails. Returns a handle (>= 0) or -1.
int plat_open(const char* name, plat_open_mode mode);
long plat_read(int handle, void* buf, std::size_t n);         // count, 0 at end, -1
long plat_write(int handle, const void* buf, std::size_t n);  // count written, -1
long plat_seek(int handle, long offset);                      // new position or -1
int plat_close(int handle);                                   // 0 or -1

// Which file a handle is open on, as a key that two handles share exactly
// when they reach the same file (device and file number). False when the
// handle says nothing.
struct plat_file_key {
    std::uint64_t device;
    std::uint64_t file;
    bool operator==(const plat_file_key&) const = default;
};
bool plat_file_identity(int handle, plat_file_key* key);

// Whether the handle is open on a terminal (a tool that writes a picture to
// standard output colours it there).
bool plat_is_terminal(int handle);

// Existing-name lookup: the given name of which the name is the upper-cased
// form, when there is one and it exists (see plat_given_add); else the name
// itself when it exists; else it is found
// component by component, each directory component and the last one being
// the entry as given when it exists, else the entry of its directory that
// matches it ignoring ASCII letter case (the first in byte order when several
// do). From the first component that cannot be found on, the rest of the name
// stays as given. Reading and appending opens, existence tests and deletions
// go through it; so do a created file's directories (plat_resolve_dir), the
// new entry itself keeping the name as given. A name that exists as given
// costs one look-up; the entries of a directory are read once and kept
// until the directory changes behind the layer's back (plat_lookup.h), so
// the cost per name does not grow with the directory.
std::string plat_resolve(const char* name);
std::string plat_resolve_dir(const char* name);
bool plat_exists(const char* name);
int plat_remove(const char* name);  // deletes the resolved name; 0 or -1

// ---- outputs ---------------------------------------------------------------------
// The file side of the output module (runtime/out.h, where its rules are
// written down). An output is found (plat_output_find), then started
// (plat_output_start): a regular output is a temporary file in the
// directory of its target, which plat_output_place puts under the target's
// name when the run has succeeded; the caller's open file, a device or a
// FIFO is opened where it is.

struct plat_output {
    int handle = -1;
    bool in_place = false;    // the caller's open file, a device or a FIFO, written where it is
    bool by_name = false;     // in place through /proc's descriptor links: opened by the name
    bool existed = false;     // the target existed when the output was found
    plat_file_key key{};      // the target's identity, when it existed
    unsigned mode = 0;        // the target's permission bits, when it existed
    std::string path;         // the name as the run deletes it (directories found
                              // ignoring case); empty: never deleted
    std::string target;       // the file the output replaces: symbolic links
                              // followed, directory made absolute; in place,
                              // what is opened
    std::string temp;         // the temporary's name; empty while it has none
                              // (an unnamed temporary, or none at all)
};

// Finds what the name leads to and whether it may be written: 0, or -1
// (errno set) for a directory, a missing directory, a loop of links, a link
// in a sticky directory that others may write which belongs neither to the
// user nor to the directory's owner (EACCES: the kernel's protected_symlinks
// rule, whatever that setting is), an existing file the user may not write,
// a directory the user may not write in (or, being sticky, may not replace
// or delete the file in), and an append-only or immutable directory (EPERM:
// a temporary there could never go again). A name through /proc's
// descriptor links (/dev/stdout, /dev/fd/N, /proc/self/fd/N) and a target
// that is no regular file are written in place and never deleted (path
// empty). Nothing is opened or made.
int plat_output_find(const char* name, plat_output* o);

// Opens a found output: in place (a FIFO waits for its reader, as any
// writer does; the caller's open file is truncated), else a new temporary
// beside the target, with the target's permission bits when it existed
// (else 0666 less the umask), after the temporaries of the same output that
// no living run holds any more are deleted. 0, or -1 with nothing made.
int plat_output_start(plat_output* o);

// Puts a finished temporary under its target's name (rename over it) and
// closes the handle; an output in place is only closed. 0, or -1 when the
// close or the rename failed (the temporary is then still there, by the
// name in temp). Call with the termination signals held: temp changes.
int plat_output_place(plat_output* o);

// Closes the handle and deletes the temporary; the names stay.
void plat_output_discard(plat_output* o);

// ---- directories ---------------------------------------------------------------

// Entry attribute bits, as the PC's directory services gave them. On Linux
// only the directory bit ever occurs.
constexpr std::uint8_t plat_attr_hidden = 0x02;
constexpr std::uint8_t plat_attr_system = 0x04;
constexpr std::uint8_t plat_attr_volume = 0x08;
constexpr std::uint8_t plat_attr_dir = 0x10;

struct plat_dirent {
    std::string name;            // as stored on disk
    std::uint8_t attrib = 0;     // plat_attr_dir for a directory, else 0
    bool link = false;           // a symbolic link (to a directory when attrib says so)
};

// The enumeration of one directory. Linux lists a directory in no useful
// order, so all its entries are read at the first step and handed out in
// byte order of their names: the same tree always gives the same walk.
struct plat_find {
    std::vector<plat_dirent> entries;
    std::size_t next = 0;
    plat_dirent entry;           // the current entry
};

// Starts enumerating a directory: directory is a path ending in '/' (found
// ignoring case like any existing name), or empty for the current directory.
// Every entry is listed, "." and ".." included, plain files always and
// directories when mask holds plat_attr_dir; the name pattern is the
// caller's business. Answers 0 with the first entry in f->entry, or -1 when
// there is none (a directory that cannot be read counts as empty).
int plat_findfirst(plat_find* f, const char* directory, std::uint8_t mask);
// The next entry: 0 with it in f->entry, or -1 when the directory is used up.
int plat_findnext(plat_find* f);
// Whether the path names an existing directory (found ignoring case).
bool plat_isdir(const char* path);

// ---- processes -----------------------------------------------------------------

struct plat_exit {
    bool started = false;  // false: the program could not be started
    int status = 0;        // its exit status when it ended by itself (-1: its end was not learnt)
    int signal = 0;        // the signal that ended it, else 0
    bool timed_out = false;    // it was ended at its time limit
    bool interrupted = false;  // it was ended because the interrupt flag was set
};

// How a program is run.
struct plat_runmode {
    // argv[0] without '/' is looked for in the current directory first
    // (ignoring case), and only then on PATH.
    bool here_first = false;
    // > 0: a program still running after this many seconds has its whole
    // group sent SIGTERM, and SIGKILL after a short grace; timed_out is set.
    int limit_seconds = 0;
    // An unattended run: the program holds the terminal only when the tool
    // is a job of its own there (see below); else it runs in the background
    // of it, with its standard input /dev/null when the tool's is the
    // terminal.
    bool unattended = false;
    // A flag the break handler sets: when it turns non-zero while the
    // program runs, the program's group is sent SIGINT (as the interrupt
    // key would), SIGKILL after the grace, and interrupted is set. Null: a
    // break only sets the flag.
    const volatile std::sig_atomic_t* interrupt = nullptr;
};

// Runs a program with this argument vector, never through a shell, and waits
// for it. argv[0] names the program: found on PATH, or, with here_first and a
// name without '/', first in the current directory (ignoring case). A name
// with '/' is used as it is found ignoring case. The console is flushed
// first, so that what the program writes follows it in order; the program
// inherits standard input, output and error.
//
// The program runs in a process group of its own, which is on record (for
// the termination handler) while it runs. When the tool is the foreground
// job of its terminal, the program's group holds the terminal for its run
// (its keys, Ctrl-C and Ctrl-Z reach the program; a stop of the program
// stops the tool with it); a program ended by SIGINT there counts as the
// break key for the tool too. An unattended run hands the terminal on only
// when the tool also leads its process group, as a shell starts a job:
// several tools that share the group of a test driver (CTest, make -j) and
// its terminal leave the terminal to the driver. Afterwards the terminal is
// the tool's again, in the mode it had before the program started; from the
// background of the terminal the mode is put back too, unless the terminal
// went to another job meanwhile (whose mode is then its own).
//
// When the program has ended, whatever is left of its process group is
// ended (SIGKILL) before plat_run returns; with plat_reap_descendants, so
// is every process that was re-parented to the tool.
plat_exit plat_run(const std::vector<std::string>& argv, const plat_runmode& mode = {});

// The tool becomes the reaper of its descendants' orphans
// (PR_SET_CHILD_SUBREAPER): a process that a program started and left
// behind, even one that escaped its group with setsid and a second fork,
// comes to the tool and is ended after that program (plat_run), or by a
// termination signal. False where the system refuses.
bool plat_reap_descendants();

// The text for a signal number ("Segmentation fault").
std::string plat_signal_text(int sig);


// Names as the user gave them. Some tools upper-case a file name before they
// open it, as DOS did; on a system where case matters the name the user
// typed must win over another file whose name differs only in case. So the
// existing-name lookup (plat_resolve, and every open, test and delete that
// uses it) first tries the given name of which it is the upper-cased form,
// when there is one and it exists, and only then the name itself and the
// case-ignoring search. A tool that upper-cases a name adds the name as it
// got it (from its command line, a list file or a directory scan) first.
void plat_given_add(const char* name);

// ---- clock -------------------------------------------------------------------

struct plat_clock {
    int year;    // full year
    int month;   // 1-12
    int day;     // 1-31
    int hour;    // 0-23
    int minute;  // 0-59
};

// Local date and time of day.
plat_clock plat_now();

// ---- memory ------------------------------------------------------------------

// Asked before every allocation that may fail with a message; true means the
// caller must behave as if the allocation had failed (test fault injection).
bool plat_alloc_fault();

// Asked by plat_write before it writes; true means the write must fail as a
// full disk would (test fault injection).
bool plat_write_fault();
