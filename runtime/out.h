// The outputs of a run: the only door through which a tool writes the files
// it generates, and the names it must not leave behind.
#pragma once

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
