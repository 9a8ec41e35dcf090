// Cell routines: characters and attributes written straight into the
// console's screen buffer, clipped to the screen, and the guard test that
// the drawing routines make once per rectangle.
#include "plat.h"
#include "vid.h"
#include "win.h"
#include "win_internal.h"

namespace {

// Sets byte 0 (character) or 1 (attribute) of every cell of a rectangle;
// cells off the screen are skipped by cell().
void fill(const win_obj* w, int row1, int row2, int col1, int col2, int byte, std::uint8_t value) {
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            if (std::uint8_t* p = win_detail::cell(w, r, c)) p[byte] = value;
}

}  // namespace

std::uint8_t* win_detail::cell(const win_obj* w, int row, int col) {
    if (w == nullptr || vid_screen == nullptr) return nullptr;
    const int sr = w->top + row - 1;
    const int sc = w->left + col - 1;
    if (sr < 0 || sr >= plat_rows || sc < 0 || sc >= plat_cols) return nullptr;
    const long offset = static_cast<long>(sr) * vid_rowbytes + sc * 2;
    if (offset + 1 >= plat_screen_bytes) return nullptr;
    return vid_screen + offset;
}

win_detail::guard::guard(const win_obj* w, int row1, int row2, int col1, int col2) : hit_(false) {
    if (w == nullptr || vid_grow < 0 || vid_gcol < 0) return;
    const int top = w->top + row1 - 1, bottom = w->top + row2 - 1;
    const int left = w->left + col1 - 1, right = w->left + col2 - 1;
    hit_ = vid_grow >= top && vid_grow <= bottom && vid_gcol >= left && vid_gcol <= right;
    if (hit_) win_detail::call_hook(vid_gbefore);
}

win_detail::guard::~guard() {
    if (hit_) win_detail::call_hook(vid_gafter);
}

void win_fillattr(win_obj* w, std::int16_t row1, std::int16_t row2, std::int16_t col1,
                  std::int16_t col2, std::uint8_t attr) {
    fill(w, row1, row2, col1, col2, 1, attr);
}

void win_fillchr(win_obj* w, std::int16_t row1, std::int16_t row2, std::int16_t col1,
                 std::int16_t col2, std::uint8_t ch) {
    fill(w, row1, row2, col1, col2, 0, ch);
}

void win_putattr(win_obj* w, std::int16_t row, std::int16_t col, std::uint8_t attr) {
    if (std::uint8_t* p = win_detail::cell(w, row, col)) p[1] = attr;
}

void win_putchr(win_obj* w, std::int16_t row, std::int16_t col, std::uint8_t ch) {
    if (std::uint8_t* p = win_detail::cell(w, row, col)) p[0] = ch;
}
