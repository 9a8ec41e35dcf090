// The reader of help files: what topicgen's check and HTML pages and the
// topicview program know of a help file. It takes the whole file in, checks
// every offset, count and length of its index, passage headers, page lines
// and tag lines against the bytes, and refuses a damaged or truncated file
// with the byte offset and what was expected there.
//
// The reader stands on the standard library alone (no console, no run
// state), so that a program with or without the window classes uses it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The columns of text a line can show: the inside of a boxed window on an
// 80-column screen. The viewer shows that many; the checks warn of a wider
// line.
constexpr std::int64_t tg_screenwidth = 76;

// A tag as its tag line gives it; its words are views into the file's bytes.
struct tg_htag {
    std::uint32_t row;      // text line within its page, from 1
    std::uint32_t column;   // first character, from 1
    std::uint32_t length;
    std::uint32_t page;     // page within the passage, from 1
    std::string_view file;
    std::string_view passage;
    std::int32_t line;      // its line in the help file, from 1
};

struct tg_hpage {
    std::int64_t offset;        // of its first text line
    std::uint32_t first_tag;    // numbers within the passage from 1; 0 when none
    std::uint32_t last_tag;
    std::int32_t line;          // help file line of its first text line
    std::vector<std::string_view> text;  // its text lines, without the line ends
};

struct tg_hpassage {
    std::string_view name;
    std::string_view title;
    std::int64_t offset;    // of its header line
    std::int32_t line;      // help file line of its header line
    std::uint32_t most_lines;
    std::uint32_t widest;
    std::vector<tg_hpage> pages;
    std::vector<tg_htag> tags;
};

struct tg_hfile {
    std::string path;       // as it was given
    std::string bytes;      // the whole file
    std::vector<tg_hpassage> passages;

    // The passage of this name, or null.
    const tg_hpassage* find(std::string_view name) const;
};

// Reads and checks the help file at path into file. On failure, false and
// error is the message of a "FILE: error: MESSAGE" report: "cannot be
// opened: REASON", or "byte N: expected WHAT" (with what was found when that
// helps).
bool tg_hread(const std::string& path, tg_hfile& file, std::string& error);

// Whether a tag's file word names the file at path: letter case ignored,
// the word is the file's name (its directories left aside) with or without
// its extension, or the word and the name differ only in being one .hlp and
// the other .hsc, so that a tag written for the help file names its source
// too.
bool tg_hnames(std::string_view word, std::string_view path);

// The name of the file beside the one at path that a tag's file word
// names: the word as it stands, else with ".hlp" (or ".HLP") added when it
// has no extension. Empty when no such file exists.
std::string tg_hbeside(std::string_view path, std::string_view word);
