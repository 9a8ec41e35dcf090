// Console: writes characters straight into the text screen, keeps its own
// cursor inside an output window, wraps eagerly and scrolls. It touches only
// character bytes, never attributes.
#pragma once

#include <cstdint>

#include "jmp.h"

// The text screen's cells as code outside the console reaches them (the
// windows, tests, the guarded cell's hooks): null before vid_init. The
// console scrolls lazily (plat_screen_lift), so the pointer is handed out by
// this handle, which applies what was deferred each time it is taken: the
// cells it leads to are exact until the console writes or scrolls again.
class vid_cells {
public:
    operator std::uint8_t*() const;
    vid_cells& operator=(std::uint8_t* screen) {
        screen_ = screen;
        return *this;
    }
    // Whether vid_init has given the console a screen; applies nothing.
    bool attached() const { return screen_ != nullptr; }

private:
    std::uint8_t* screen_ = nullptr;
};
extern vid_cells vid_screen;
extern std::uint16_t vid_colour;
extern std::uint16_t vid_rowbytes;
extern std::int16_t vid_top;
extern std::int16_t vid_left;
extern std::int16_t vid_height;
extern std::int16_t vid_width;
extern std::int16_t vid_lastcol;
extern std::int16_t vid_row;
extern std::int16_t vid_col;
extern std::uint16_t vid_offset;
extern std::int16_t vid_grow;
extern std::int16_t vid_gcol;
extern jmp_fn vid_gbefore;
extern jmp_fn vid_gafter;

void vid_init();
void vid_sync();
void vid_getscr(std::int16_t* top, std::int16_t* bottom, std::int16_t* left, std::int16_t* right);
void vid_getwin(std::int16_t* top, std::int16_t* bottom, std::int16_t* left, std::int16_t* right);
void vid_setwin(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right);
void vid_setwin_raw(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right);
void vid_getcur(std::int16_t* row, std::int16_t* col);
void vid_goto(std::int16_t row, std::int16_t col);
void vid_out(std::uint16_t c);
void vid_putc(std::uint16_t c);
void vid_puts(const char* text);
void vid_nl();
void vid_putline(const char* text);
void vid_putnum(std::int32_t value);
void vid_curupd();
void vid_scroll(std::int16_t top, std::int16_t bottom, std::int16_t left, std::int16_t right,
                std::int16_t count);
std::uint16_t vid_markattr(std::uint16_t attr);

// Every console field back to its start value, as in a fresh program
// (vid_init does not reset the window); registered with state_reset.
void vid_reset();
