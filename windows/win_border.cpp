// Drawing behind the border and clearing messages: the side strips of a
// boxed window, its top and bottom lines with their texts, and the inside.
#include "str.h"
#include "vid.h"
#include "win.h"
#include "win_internal.h"

namespace {

// Box-drawing characters of code page 437.
struct line_set {
    std::uint8_t vertical, horizontal, topleft, bottomleft, topright, bottomright;
};
// The initialisers are positional, so the values must stay in the member order of line_set.
constexpr line_set single_lines{179, 196, 218, 192, 191, 217};
constexpr line_set double_lines{186, 205, 201, 200, 187, 188};

// Marks the character after it; the marker itself takes no cell.
constexpr std::uint8_t title_marker = '~';

// The attribute is read from the class record, not asked through win_msg_bdrattr, so a handler
// that answers that message differently does not recolour the strips. A window without a class
// gets attribute 0.
std::int16_t frame_with(win_msg* msg, const line_set& s) {
    return win_frame(msg, win_detail::cls_of(msg->win).bdrattr, s.vertical, s.horizontal,
                     s.topleft, s.bottomleft, s.topright, s.bottomright);
}

// The three texts of a border line: the provider's answers to codes first,
// first + 1 and first + 2 (left, centre, right).
struct line_texts {
    const char* left = nullptr;
    const char* centre = nullptr;
    const char* right = nullptr;
};

// A slot the provider leaves alone stays null, and win_line skips null texts. Without a provider
// all three are null.
line_texts ask_provider(const win_obj* w, std::int16_t first) {
    line_texts t;
    if (w->ttl && w->ttl->fn != nullptr) {
        w->ttl->fn(w->ttl->ctx, first, &t.left);
        w->ttl->fn(w->ttl->ctx, static_cast<std::int16_t>(first + 1), &t.centre);
        w->ttl->fn(w->ttl->ctx, static_cast<std::int16_t>(first + 2), &t.right);
    }
    return t;
}

}  // namespace

std::int16_t win_frame(win_msg* msg, std::uint8_t attr, std::uint8_t vertical,
                       std::uint8_t horizontal, std::uint8_t topleft, std::uint8_t bottomleft,
                       std::uint8_t topright, std::uint8_t bottomright) {
    win_obj* w = msg->win;
    if (w == nullptr) return 0;
    const auto L = static_cast<std::int16_t>(w->rows);
    const auto W = static_cast<std::int16_t>(w->cols);
    {
        // The block ends the guard's life, so its closing hook runs before the right strip is
        // tested.
        const win_detail::guard g(w, 1, L, 1, 3);
        win_fillattr(w, 1, L, 1, 3, attr);
        // Blanks the whole strip first; column 1 gets no line character afterwards and stays an
        // empty margin.
        win_fillchr(w, 1, L, 1, 3, 0);
        win_putchr(w, 1, 2, topleft);
        win_putchr(w, 1, 3, horizontal);
        // With two rows or fewer the range is upside down and nothing is filled.
        win_fillchr(w, 2, static_cast<std::int16_t>(L - 1), 2, 2, vertical);
        win_putchr(w, L, 2, bottomleft);
        win_putchr(w, L, 3, horizontal);
    }
    {
        const auto c1 = static_cast<std::int16_t>(W - 2), c2 = static_cast<std::int16_t>(W - 1);
        const win_detail::guard g(w, 1, L, c1, W);
        win_fillattr(w, 1, L, c1, W, attr);
        win_fillchr(w, 1, L, c1, W, 0);
        win_putchr(w, 1, c1, horizontal);
        win_putchr(w, 1, c2, topright);
        win_fillchr(w, 2, static_cast<std::int16_t>(L - 1), c2, c2, vertical);
        win_putchr(w, L, c1, horizontal);
        win_putchr(w, L, c2, bottomright);
    }
    return 0;
}

std::int16_t win_frame1(win_msg* msg) { return frame_with(msg, single_lines); }

std::int16_t win_frame2(win_msg* msg) { return frame_with(msg, double_lines); }

std::int16_t win_topline(win_msg* msg, std::uint8_t horizontal) {
    const win_obj* w = msg->win;
    if (w == nullptr) return 0;
    line_texts t = ask_provider(w, 4);
    // The title stands in for the left text only. An empty but non-null text from the provider
    // keeps the title away.
    if (t.left == nullptr) t.left = w->title.get();
    return win_line(msg, 1, win_detail::cls_of(w).bdrattr, horizontal, t.left, t.centre, t.right);
}

std::int16_t win_botline(win_msg* msg, std::uint8_t horizontal) {
    const win_obj* w = msg->win;
    if (w == nullptr) return 0;
    const line_texts t = ask_provider(w, 1);
    return win_line(msg, w->rows, win_detail::cls_of(w).bdrattr, horizontal, t.left, t.centre,
                    t.right);
}

std::int16_t win_line(win_msg* msg, std::int16_t row, std::uint8_t attr, std::uint8_t horizontal,
                      const char* left, const char* centre, const char* right) {
    win_obj* w = msg->win;
    if (w == nullptr) return 0;
    // The left border width is used on both sides, so the line assumes equal side borders. With 80
    // columns and a width of 3, first is 4, last 77 and span 74.
    const std::int16_t m = win_send(w, win_msg_metric, win_met_leftof);
    const auto first = static_cast<std::int16_t>(m + 1);
    const auto last = static_cast<std::int16_t>(w->cols - m);
    const auto span = static_cast<std::int16_t>(last - first + 1);

    const win_detail::guard g(w, row, row, first, last);
    win_fillattr(w, row, row, first, last, attr);
    win_fillchr(w, row, row, first, last, horizontal);
    // Left, centre, right: a later text overwrites an earlier one.
    const struct {
        const char* text;
        bool centred, right_aligned;
    } texts[] = {{left, false, false}, {centre, true, false}, {right, false, true}};
    for (const auto& t : texts) {
        if (t.text == nullptr) continue;
        const auto n = static_cast<std::int16_t>(str_vlen(t.text, title_marker));
        std::int16_t offset = 0;
        // With span 74 and 10 cells of text the offset is 32, columns 36 to 45. A text longer than
        // the span gives a negative offset, which win_linetext turns into 0.
        if (t.centred) offset = static_cast<std::int16_t>((span - n) / 2);
        if (t.right_aligned) offset = static_cast<std::int16_t>(span - n);
        win_linetext(msg, t.text, title_marker, n, row, first, last, offset, attr);
    }
    return 0;
}

void win_linetext(win_msg* msg, const char* text, std::uint8_t marker, std::int16_t n,
                  std::int16_t row, std::int16_t first, std::int16_t last, std::int16_t offset,
                  std::uint8_t attr) {
    win_obj* w = msg->win;
    if (w == nullptr || text == nullptr) return;
    int count = n;
    const int start = offset < 0 ? 0 : offset;
    // Cuts the tail at the last column: 80 cells from column 4 with last 77 become 74. A count of
    // 0 or less draws nothing.
    if (first + start + count - 1 > last) count = last - first + 1 - start;
    const auto mark = static_cast<std::uint8_t>(vid_markattr(attr));
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    for (int i = 0; i < count; ++i) {
        std::uint8_t c = *p;
        if (c == 0) break;
        ++p;
        const auto col = static_cast<std::int16_t>(first + start + i);
        // The loop counts cells while p counts bytes, so a marker and its character use one step.
        // A doubled marker shows the marker itself, and a marker at the end of the text draws
        // nothing.
        if (c == marker) {
            c = *p;
            if (c == 0) break;
            ++p;
            win_putattr(w, row, col, mark);
        }
        win_putchr(w, row, col, c);
    }
}

// Ignores the message's rectangle and works out the inside from the window's metrics. A boxed 25
// by 80 window answers 1, 2, 3 and 6, giving rows 2 to 24 and columns 4 to 77; a boxed window of
// two rows has no inside and stays untouched.
std::int16_t win_clear(win_msg* msg, std::uint8_t attr) {
    win_obj* w = msg->win;
    if (w == nullptr) return 0;
    const int a = win_send(w, win_msg_metric, win_met_above);
    const int b = win_send(w, win_msg_metric, win_met_rows);
    const int c = win_send(w, win_msg_metric, win_met_leftof);
    const int d = win_send(w, win_msg_metric, win_met_cols);
    const auto row1 = static_cast<std::int16_t>(a + 1);
    const auto row2 = static_cast<std::int16_t>(w->rows - b + a);
    const auto col1 = static_cast<std::int16_t>(c + 1);
    const auto col2 = static_cast<std::int16_t>(w->cols - d + c);
    const win_detail::guard g(w, row1, row2, col1, col2);
    win_fillattr(w, row1, row2, col1, col2, attr);
    win_fillchr(w, row1, row2, col1, col2, 0);
    return 0;
}
