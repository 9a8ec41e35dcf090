// The ten standard window classes: boxed windows with single or double
// lines and their colours on colour and monochrome adapters.
#include <array>

#include "vid.h"
#include "win.h"
#include "win_internal.h"

namespace {

// Attribute bytes of one standard class; 0 leaves the answer to the
// derivation rules of the default handler.
struct std_attrs {
    std::uint8_t bdr, client, hi, rev, alt;
};

// The kind of lines is the same on both adapters; only the attribute bytes come in a colour and a
// monochrome set.
struct std_class {
    bool double_lines;
    std_attrs colour;
    std_attrs mono;   // no class sets a monochrome highlight
};

// Row order matters: row i supplies the attributes for classes[i] and the line kind for
// std_proc<i>, so a row moved here changes what win_std1 to win_std10 hand out.
constexpr std::array<std_class, 10> table = {{
    {false, {0x70, 0x7F, 0x00, 0x00, 0x00}, {0x07, 0x07, 0, 0x00, 0x00}},  // 1
    {true,  {0x3F, 0x30, 0x31, 0x1F, 0x71}, {0x07, 0x07, 0, 0x70, 0x78}},  // 2
    {false, {0xF4, 0x70, 0x00, 0x00, 0x00}, {0x87, 0x07, 0, 0x00, 0x00}},  // 3
    {true,  {0x79, 0x70, 0x00, 0x1F, 0x00}, {0x07, 0x07, 0, 0x00, 0x00}},  // 4
    {true,  {0x71, 0x7F, 0x00, 0x00, 0x00}, {0x07, 0x07, 0, 0x00, 0x00}},  // 5
    {false, {0x7E, 0x7F, 0x00, 0x00, 0x00}, {0x07, 0x07, 0, 0x00, 0x00}},  // 6
    {false, {0x7E, 0x70, 0x00, 0x00, 0x00}, {0x07, 0x07, 0, 0x00, 0x00}},  // 7
    {true,  {0x75, 0x70, 0x00, 0x00, 0x00}, {0x07, 0x07, 0, 0x00, 0x00}},  // 8
    {false, {0x71, 0x70, 0x00, 0x00, 0x17}, {0x07, 0x07, 0, 0x00, 0x70}},  // 9
    {false, {0x04, 0x4F, 0x00, 0x00, 0x00}, {0x07, 0x70, 0, 0x00, 0x00}},  // 10
}};

std::array<win_cls, 10> classes;

// Each class has a handler of its own, of the kind its lines call for.
template <std::size_t N>
std::int16_t std_proc(win_msg* msg) {
    // The row is fixed by the template argument, so the handler needs no lookup from the message.
    // Row 1 has double_lines set, so std_proc<1> goes to win_stdproc2, while std_proc<0> goes to
    // win_stdproc1.
    return table[N].double_lines ? win_stdproc2(msg) : win_stdproc1(msg);
}

constexpr std::array<win_proc, 10> procs = {
    std_proc<0>, std_proc<1>, std_proc<2>, std_proc<3>, std_proc<4>,
    std_proc<5>, std_proc<6>, std_proc<7>, std_proc<8>, std_proc<9>,
};

}  // namespace

void win_stdinit() {
    for (std::size_t i = 0; i < classes.size(); ++i) {
        win_cls& cls = classes[i];
        // A record that win_clsneed turns down keeps its present handler and attributes.
        if (!win_clsneed(&cls)) continue;
        cls.proc = procs[i];
        // The adapter is consulted here, so vid_colour must be set before this call; a later
        // change does not reach records already filled. For i = 8, altattr becomes 0x17 in colour
        // and 0x70 in monochrome.
        const std_attrs& a = vid_colour != 0 ? table[i].colour : table[i].mono;
        cls.bdrattr = a.bdr;
        cls.attr = a.client;
        cls.hiattr = a.hi;
        cls.revattr = a.rev;
        cls.altattr = a.alt;
    }
}

// The number in the name is one above the index, so win_std10 uses classes[9].
win_cls* win_std1() { return win_clschk(&classes[0]); }
win_cls* win_std2() { return win_clschk(&classes[1]); }
win_cls* win_std3() { return win_clschk(&classes[2]); }
win_cls* win_std4() { return win_clschk(&classes[3]); }
win_cls* win_std5() { return win_clschk(&classes[4]); }
win_cls* win_std6() { return win_clschk(&classes[5]); }
win_cls* win_std7() { return win_clschk(&classes[6]); }
win_cls* win_std8() { return win_clschk(&classes[7]); }
win_cls* win_std9() { return win_clschk(&classes[8]); }
win_cls* win_std10() { return win_clschk(&classes[9]); }

// The four cases cover what depends on the box; other messages fall through to win_defproc, and
// the helper's result is returned unchanged.
std::int16_t win_stdproc1(win_msg* msg) {
    switch (msg->code) {
    case win_msg_frame: return win_frame1(msg);
    case win_msg_top: return win_topline(msg, 196);
    case win_msg_bottom: return win_botline(msg, 196);
    case win_msg_metric: return win_boxmetric(msg);
    default: return win_defproc(msg);
    }
}

std::int16_t win_stdproc2(win_msg* msg) {
    switch (msg->code) {
    case win_msg_frame: return win_frame2(msg);
    case win_msg_top: return win_topline(msg, 205);
    case win_msg_bottom: return win_botline(msg, 205);
    case win_msg_metric: return win_boxmetric(msg);
    default: return win_defproc(msg);
    }
}

// The records are cleared in place, so their addresses stay the same, but handlers and attributes
// are gone until win_stdinit fills them again.
void win_detail::standard_reset() { classes = {}; }
