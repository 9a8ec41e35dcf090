// pagegen: the page as the screen shows it. What the generated code keeps of
// the image (8-bit positions, text runs, markers) says where things go, but
// not how wide a field is, which line of the definition put it there, or
// where a position lies that 8 bits could not hold. The layout keeps that,
// line by line as the sections are read, for the layout warnings and for
// the preview.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_item;

// A marker of the image: its row and column as counted (not cut to 8 bits),
// the fill characters right after its name, and its definition line.
struct pg_layoutmark {
    std::int32_t row = 0;  // 0: the name is not a marker of this kind
    std::int32_t col = 0;
    std::int32_t fill = 0;
    std::int32_t line = 0;
};

// A run of fixed text, as the image section cuts it, with its true position.
struct pg_layouttext {
    std::int32_t row;
    std::int32_t col;
    std::int32_t len;
    std::int32_t line;
};

// The first tab of an image row.
struct pg_layouttab {
    std::int32_t row;
    std::int32_t col;
    std::int32_t line;
};

// Text keys looked up by a view, without a copy.
struct pg_texthash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// A field of a record definition read with --record: its type (rg_type) and
// number, as the record's own reader took them.
struct pg_recfield {
    std::uint8_t type;
    std::uint8_t number;
};

struct pg_layout {
    std::vector<std::int32_t> rowline;  // the definition line of each image row
    pg_layoutmark marks[3][128];        // by pg_markkind, then name
    std::vector<pg_layouttext> texts;   // in the order of the image
    std::vector<pg_layouttab> tabs;     // the first tab of each image row that has one
    std::vector<std::int32_t> itemline[2];  // the definition line of each item, by kind
    std::int32_t edgeline[4] = {};      // the header lines of top=, bottom=, left=, right=
    // The fields of the records given with --record, by the fld= text that
    // names them ("cust_fn.name"); the first record that has it wins.
    std::unordered_map<std::string, pg_recfield, pg_texthash, std::equal_to<>> fields;
};

// Hooks of the sections. The image section's, as it reads a line: a new
// image row; a marker of the row (its kind, name, column and the fill
// characters right after its name; a name marked twice keeps the first);
// a run of text, line[start, end), in the line with the markers blanked
// out. Then an item once its line is read, and a header edge as it is set
// (0 top, 1 bottom, 2 left, 3 right).
void pg_layout_line();
void pg_layout_mark(int kind, int name, std::int32_t col, std::int32_t fill);
void pg_layout_text(const char* line, std::size_t start, std::size_t end);
void pg_layout_item(const pg_item& item);
void pg_layout_edge(int edge);

// The records of --record, read with the record converter's own reader:
// fld= names their fields.
void pg_readrecords();

// The layout warnings of the page just read, in the order of their lines.
void pg_layout_warn();

// After a conversion: the records and the warnings (gen_main's
// gen_warncheck then ends the run when --warnings-as-errors makes a
// warning fail it).
void pg_layout_check();

// The marker an item stands on (its name), and the mark of the layout.
int pg_itemmarker(const pg_item& item);
const pg_layoutmark* pg_itemmark(const pg_item& item);

// The width of an item's field: that of the record field its fld= names,
// else its marker, the marker's name and the fill characters after it.
std::int32_t pg_itemwidth(const pg_item& item);

// The records named by --record, in order (set by pagegen's options).
const std::vector<std::string>& pg_recordnames();
