// pagegen --preview: the page drawn on the in-memory 80 x 25 screen by the
// window classes, as the page run time's own classes draw it, and written
// to standard output as text, as text with terminal colours, or as one HTML
// document. Nothing is generated: the definition is read as a conversion
// reads it, its errors reported as a conversion reports them, and no output
// file is created, touched or deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pg_item;

// ---- pagegen's own options --------------------------------------------------------

enum class pg_form : std::uint8_t { automatic, text, ansi, html };

// --preview[=text|ansi|html], --record=FILE.d (repeatable) and the warning
// options, taken out of the command line before the converter frame sees
// it; the rest, argv[0] first and a null pointer last. A refused option is
// reported as the frame reports its own.
std::vector<char*> pg_options(int argc, char** argv);
bool pg_previewing();
pg_form pg_previewform();
// The help lines of these options, for --help.
constexpr int pg_noptionhelp = 2;
extern const char* const pg_optionhelp[pg_noptionhelp];

// The preview run in place of a conversion (the arguments as for gen_main).
int pg_preview(int argc, char** argv);
// Its first part: the banner, the definition and the records read, the
// warnings shown; the page is then ready to be drawn.
void pg_previewread(int argc, char** argv);

// ---- the picture ------------------------------------------------------------------

// What a screen cell shows, beyond its character and attribute.
enum class pg_what : std::uint8_t { screen, text, entry, display, mark };

struct pg_cell {
    std::uint8_t ch;
    std::uint8_t attr;
    pg_what what;
    const pg_item* item;  // the item whose field it is, or null
};

constexpr int pg_rows = 25;
constexpr int pg_cols = 80;

struct pg_picture {
    pg_cell cells[pg_rows][pg_cols];
    std::string name;  // the definition's name, for the document's title
};

// Draws the page just read on the in-memory screen (which it clears first)
// and reads the screen back into the picture.
void pg_draw(pg_picture& pic);

// The three forms of a picture.
std::string pg_render_text(const pg_picture& pic);
std::string pg_render_ansi(const pg_picture& pic);
std::string pg_render_html(const pg_picture& pic);

// An item as its tooltip describes it: name, kind, fld= and options.
std::string pg_describe(const pg_item& item);
