// Pieces shared by the files of the window module and its test reset; not
// part of the interface that tools use.
#pragma once

#include <cstdint>

#include "jmp.h"
#include "win.h"

namespace win_detail {

// The class of a window, or an all-zero class when it has none, so that a
// drawing routine called on a classless window reads attributes 0.
const win_cls& cls_of(const win_obj* w);

// The one handler call every send goes through: 0 when the message has no
// window, the window no class or the class no handler.
std::int16_t dispatch(win_msg* msg);

// The probe window of win_probe, which is never linked and never freed.
win_obj* probe();

// The screen bytes of window cell (row, col), 1-based window-relative: the
// character, with the attribute right after it. None when the cell lies off
// the 25 x 80 screen, so every write can be clipped by one test.
std::uint8_t* cell(const win_obj* w, int row, int col);

// Guard hooks for one rectangle of window cells (1-based, inclusive): the
// constructor calls vid_gbefore when the console's guarded cell lies inside
// the rectangle, the destructor then calls vid_gafter. One test per
// rectangle, never per cell.
class guard {
public:
    guard(const win_obj* w, int row1, int row2, int col1, int col2);
    ~guard();
    guard(const guard&) = delete;
    guard& operator=(const guard&) = delete;

private:
    bool hit_;
};

// Calls a console hook (vid_gbefore, vid_gafter) when it is set.
inline void call_hook(jmp_fn hook) {
    if (hook != nullptr) hook();
}

// Module state back to that of a fresh program; used by the test reset.
void objects_reset();
void messages_reset();
void standard_reset();

}  // namespace win_detail
