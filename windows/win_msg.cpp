// Messages and dispatch: building and sending messages, the probe window,
// the default handler with its attribute rules, the root class's handler,
// the boxed metrics and the screen values.
#include "plat.h"
#include "vid.h"
#include "win.h"
#include "win_internal.h"

namespace {

win_obj probe_window;

constexpr win_cls no_class{};

}  // namespace

std::int16_t win_detail::dispatch(win_msg* msg) {
    const win_obj* w = msg->win;
    if (w == nullptr || w->cls == nullptr || w->cls->proc == nullptr) return 0;
    return w->cls->proc(msg);
}

win_obj* win_detail::probe() { return &probe_window; }

const win_cls& win_detail::cls_of(const win_obj* w) {
    return w != nullptr && w->cls != nullptr ? *w->cls : no_class;
}

void win_msginit(win_msg* msg, win_obj* w) {
    *msg = win_msg{};
    msg->win = w;
    win_msgfull(msg);
}

void win_msgfull(win_msg* msg) {
    const win_obj* w = msg->win;
    msg->row1 = 1;
    msg->row2 = w != nullptr ? w->rows : 0;
    msg->col1 = 1;
    msg->col2 = w != nullptr ? w->cols : 0;
}

// The argument and the rectangle are left 0: no handler reads them here.
std::int16_t win_send0(win_obj* w, std::int16_t code) { return win_send(w, code, 0); }

std::int16_t win_send(win_obj* w, std::int16_t code, std::int16_t arg) {
    win_msg msg{};
    msg.code = code;
    msg.arg = arg;
    msg.win = w;
    return win_detail::dispatch(&msg);
}

win_obj* win_probe(win_cls* cls, std::uint32_t flags) {
    probe_window.cls = cls;
    probe_window.flags = flags;
    return &probe_window;
}

std::int16_t win_draw() {
    if (win_current == nullptr) return 0;
    win_msg msg;
    win_msginit(&msg, win_current);
    std::int16_t answer = 0;
    for (const std::int16_t code :
         {win_msg_top, win_msg_frame, win_msg_bottom, win_msg_clear, win_msg_paint}) {
        msg.code = code;
        answer = win_detail::dispatch(&msg);
    }
    return answer;
}

// ---- handlers -----------------------------------------------------------------

namespace {

// Highlight derived from the client attribute a, for a class that leaves
// its highlight byte 0.
std::uint8_t derived_hiattr(std::uint8_t a) {
    if (vid_colour == 0) return static_cast<std::uint8_t>(a | 0x08);
    if (a == 0x70) return 0x7F;
    if (a == 0x7F) return 0x79;
    if ((a & 0x0F) == 0x0F) return static_cast<std::uint8_t>((a & 0xF0) | 0x09);
    return static_cast<std::uint8_t>((a & 0xF0) | 0x0F);
}

// Reverse derived from a: the background as foreground on black, or for a
// black background the foreground as background.
std::uint8_t derived_revattr(std::uint8_t a) {
    if ((a & 0xF0) != 0) return static_cast<std::uint8_t>((a >> 4) & 0x07);
    return static_cast<std::uint8_t>((a & 0x07) << 4);
}

// The client attribute as the window's own handler answers it, so a class
// that overrides it changes every derived attribute too.
std::uint8_t client_attr(win_obj* w) {
    return static_cast<std::uint8_t>(win_send0(w, win_msg_attr));
}

}  // namespace

std::int16_t win_defproc(win_msg* msg) {
    win_obj* w = msg->win;
    const win_cls& cls = win_detail::cls_of(w);
    switch (msg->code) {
    case win_msg_frame:
        return win_frame1(msg);
    case win_msg_top:
        return win_topline(msg, 196);
    case win_msg_bottom:
        return win_botline(msg, 196);
    case win_msg_clear:
        return win_clear(msg, client_attr(w));
    case win_msg_metric:
        return win_boxmetric(msg);
    case win_msg_attr:
        return cls.attr;
    case win_msg_markattr:
        return static_cast<std::int16_t>(vid_markattr(client_attr(w)));
    case win_msg_revattr:
        return cls.revattr != 0 ? cls.revattr : derived_revattr(client_attr(w));
    case win_msg_hiattr:
        return cls.hiattr != 0 ? cls.hiattr : derived_hiattr(client_attr(w));
    case win_msg_altattr:
        return cls.altattr != 0 ? cls.altattr : win_send0(w, win_msg_hiattr);
    case win_msg_bdrattr:
        return cls.bdrattr;
    default:
        return 0;
    }
}

std::int16_t win_nullproc(win_msg* msg) {
    switch (msg->code) {
    case win_msg_frame:
    case win_msg_top:
    case win_msg_bottom:
        return 0;
    case win_msg_metric:
        return msg->arg == 0 || msg->arg == 1 ? 1 : 0;
    default:
        return win_defproc(msg);
    }
}

std::int16_t win_boxmetric(win_msg* msg) {
    switch (msg->arg) {
    case 0: return 2;
    case 1: return 4;
    case win_met_rows: return 2;
    case win_met_cols: return 6;
    case win_met_above: return 1;
    case win_met_leftof: return 3;
    default: return 0;
    }
}

std::int16_t win_scrval(std::int16_t code) {
    switch (code) {
    case 1: return plat_rows;
    case 2: return plat_cols;
    case 3: return 1;   // first row
    case 4: return 1;   // first column
    case 7: return 3;
    case 8: return 1;
    default: return code >= 10 && code <= 16 ? 1 : 0;
    }
}

void win_detail::messages_reset() { probe_window = win_obj{}; }
