// The case lookup's directory listings, shared by the files, the directory
// enumeration and the child processes of the Linux layer. Not part of its
// interface: only platform/*.cpp include this.
//
// A name that does not exist as given is looked for among the entries of
// its directory ignoring case. Reading a large directory for every such
// name would make each test of a suite cost as much as the directory is
// large, so the layer keeps the listing it last read of a directory (a few
// directories at most) and reads it again only when the directory has been
// changed behind its back: the directory's change time tells. Changes the
// layer makes itself (a deletion) are written into the listing as they are
// made. A program that the layer runs may change a directory too; what it
// makes is looked for by the names the tool gives for it (plat_given_add)
// and as named, so a deletion trusts the listing after a program has run,
// while a lookup that finds nothing there reads the directory again first.
#pragma once

#include <string>
#include <vector>

#include <sys/stat.h>

// The listing of a directory that was just read whole (dir: "" for the
// current one, else ending in '/'; before: its status taken before the
// read), so that the case lookup need not read it again.
void plat_lookup_store(const std::string& dir, const struct stat& before, std::vector<std::string> names);
// Before and after a program runs: listings that are current before it
// stay trusted for deletions afterwards.
void plat_lookup_child_start();
void plat_lookup_child_end();
