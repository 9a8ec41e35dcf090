// The outputs of a run: the only door through which a tool writes the files
// it generates, and the names it must not leave behind. One vocabulary:
// an output is created, written, and then either all outputs of the run are
// committed or all are abandoned.
//
// The rules:
// - out_create makes an output. A regular output (a new name, a regular
//   file, or a symbolic link to either, dangling or not) is written to a
//   temporary file in the directory of its target: unnamed where the file
//   system has unnamed files, named only for the moment of the commit, else
//   under a hidden name from the start. A temporary's name is short and of
//   a fixed length (".pctools-HHHHHHHH-S.tmp"), so that any name a
//   directory can hold may be an output, and the run holds a lock on it
//   while it lives; before a run writes an output it deletes the
//   temporaries of that output no living run holds (what a run killed by
//   SIGKILL, or by a signal the tools do not catch, left). The target is
//   what the name leads to, symbolic links followed: the link stays, its
//   target is replaced. A regenerated file keeps its permission bits; a
//   new one gets 0666 less the umask.
// - A link is only followed where the kernel's protected_symlinks rule
//   would follow it, whatever that setting is: in a sticky directory that
//   others may write, only a link of the user's own or of the directory's
//   owner. So no link another user planted in a shared directory can turn
//   an output against a file of the user's (EACCES).
// - Refused (-1, nothing made, nothing deleted; errno tells why): a
//   directory, a missing directory, a name that cannot be looked up (too
//   long, say), a loop of links, a link the rule above does not follow, an
//   existing file the user may not write, a directory the user may not write
//   in (or, sticky, may not replace the file in), an append-only or
//   immutable directory (where a temporary could never go again), and a
//   name that leads to the same file as an input (out_input) or as an
//   earlier output of the run.
// - The caller's open file (a name through /proc's descriptor links, as
//   /dev/stdout, /dev/fd/N and /proc/self/fd/N are: a pipe, or a file the
//   shell opened) is opened again by its name and truncated; a device or a
//   FIFO (named directly or through a link) is opened where it is (a FIFO
//   waits for its reader). Either is written in place, never replaced and
//   never deleted, nor the link that leads to it, also when the run fails.
// - out_write (or out_extend) puts bytes into an output, which writes them
//   out in 64 KiB blocks.
// - out_commit writes out what waits and puts every output under its name,
//   all in one step that no termination signal splits. Only then does a name
//   hold the new text: at no moment does a name hold a part of it.
// - out_abandon is the end of a failed run: the temporaries go, then every
//   output name of the run (a symbolic link itself, not its target; never
//   an output written in place), then the tracked names, so that a failed
//   run leaves none of its outputs. jmp_abort does it first, before any
//   signal action is put back. A termination signal (SIGTERM, SIGHUP,
//   SIGQUIT, and SIGINT where it is not the break key) does the same before
//   the tool dies by it; SIGKILL leaves every name as it was, and at most a
//   complete temporary that the next run of the output deletes. Abandoning
//   allocates nothing, so that it always works, also out of memory.
#pragma once

#include <cstddef>

// Creates an output: its number (>= 0) for out_write, or -1 when it is
// refused (errno tells why).
int out_create(const char* name);

// The file open on handle is an input of the run: no output may be it.
void out_input(int handle);

// Appends n bytes to an output; false when a write failed (then every later
// write and the commit fail too).
bool out_write(int output, const char* bytes, std::size_t n);

// Appends n bytes to an output and answers where they stand, for the caller
// to fill before the next call of this module; null when a write failed or
// n is more than a block (64 KiB). For a writer that puts a line together in
// place rather than copy it twice.
char* out_extend(int output, std::size_t n);

// Commits every output of the run; false when a write, a close or the
// rename of one failed (the run must then be abandoned: the outputs stay
// listed for that). After a successful commit no output is listed.
bool out_commit();

// Abandons the run: deletes what it must not leave (see the rules), closes
// every output and forgets them and the tracked names.
void out_abandon();

// ---- names a run must not leave behind -------------------------------------
// Files that a run did not write itself but must not leave if it fails or is
// ended by a termination signal (an object or program file that a child
// process makes). A tracked name is deleted when the run is abandoned and by
// a termination signal, exactly by the path it had when it was tracked (its
// directories found ignoring case, the last component as given).

// Tracks a name; an empty or null name is ignored. The same name may be
// tracked more than once (it is then deleted once and untracked once per
// out_track).
void out_track(const char* name);
// Forgets the first tracking of exactly this name; the file stays.
void out_untrack(const char* name);
