// Key translation: injected PC keystrokes through key_get, and the terminal
// byte sequences that the layer turns into PC keystrokes.
#include <string>
#include <vector>

#include "console_fixture.h"

namespace console_test {
namespace {

using Keys = Console;

// One keystroke in, one code out: the queue must be empty beforehand, or key_get answers with an
// older key.
std::uint16_t key_of(std::uint8_t ascii, std::uint8_t scan, std::uint8_t shift = 0) {
    plat_test_push_key(ascii, scan, shift);
    return key_get();
}

// The extended-key layout with the default key codes, written out plainly.
int extended_reference(int s) {
    // Scan codes run along the keyboard rows, so the offset in a row picks its letter. Alt plus a
    // letter is 0x81 plus the capital's ASCII code: scan 0x1E is 'A', 0x81 + 0x41 = 0xC2.
    const std::string alt1 = "QWERTYUIOP", alt2 = "ASDFGHJKL", alt3 = "ZXCVBNM";
    // Only reached with ASCII 0. The same scan code with ASCII 9 is the ordinary Tab and stays 9.
    if (s == 0x0F) return 0x9A;
    if (s >= 0x10 && s <= 0x19) return 0x81 + alt1[static_cast<std::size_t>(s - 0x10)];
    if (s >= 0x1E && s <= 0x26) return 0x81 + alt2[static_cast<std::size_t>(s - 0x1E)];
    if (s >= 0x2C && s <= 0x32) return 0x81 + alt3[static_cast<std::size_t>(s - 0x2C)];
    // Four runs of ten function keys follow: plain, Shift, Ctrl and Alt. The offset in the run is
    // added to its first code, so Alt-F5, scan 0x6C, gives 0xAE + 4 = 0xB2.
    if (s >= 0x3B && s <= 0x44) return 0x80 + (s - 0x3B);
    if (s >= 0x54 && s <= 0x5D) return 0x90 + (s - 0x54);
    if (s >= 0x5E && s <= 0x67) return 0xA4 + (s - 0x5E);
    if (s >= 0x68 && s <= 0x71) return 0xAE + (s - 0x68);
    // The Alt digits run 1 to 9 and then 0, so Alt-0 is the last: 0x81 - 0x78 = 9, giving 0xC1.
    if (s >= 0x78 && s <= 0x81) return 0xB8 + (s - 0x78);
    // The four arrows share their codes with control keys: Left is 8 like Ctrl-H, Up is 0x0B like
    // Ctrl-K. A caller of key_get cannot tell them apart.
    switch (s) {
    case 0x47: return 0x8A;  // Home
    case 0x48: return 0x0B;  // Up
    case 0x49: return 0x8C;  // PgUp
    case 0x4B: return 0x08;  // Left
    case 0x4D: return 0x0C;  // Right
    case 0x4F: return 0x8B;  // End
    case 0x50: return 0x0A;  // Down
    case 0x51: return 0x8D;  // PgDn
    case 0x52: return 0x8E;  // Ins
    case 0x53: return 0x8F;  // Del
    case 0x72: return 0xA1;  // Ctrl-PrtSc
    case 0x73: return 0x9B;  // Ctrl-Left
    case 0x74: return 0x9C;  // Ctrl-Right
    case 0x75: return 0x9E;  // Ctrl-End
    case 0x76: return 0xA0;  // Ctrl-PgDn
    case 0x77: return 0x9D;  // Ctrl-Home
    case 0x82: return 0xA2;  // Alt-minus
    case 0x83: return 0xA3;  // Alt-equals
    case 0x84: return 0x9F;  // Ctrl-PgUp
    // Zero stands for a key without a code, the same answer key_get gives when the input has
    // ended.
    default: return 0;
    }
}

TEST_F(Keys, EveryScanCodeOfAnExtendedKey) {
    // Runs over the whole byte range, so the codes past 0x84, the last one with a meaning, are
    // checked to give 0. The counter is an int because an 8-bit one would never reach 256.
    for (int s = 0; s < 256; ++s) {
        EXPECT_EQ(key_of(0, static_cast<std::uint8_t>(s)), extended_reference(s)) << "scan 0x" << std::hex << s;
        // The shift state does not change an extended key.
        EXPECT_EQ(key_of(0, static_cast<std::uint8_t>(s), 0x07), extended_reference(s)) << "scan 0x" << std::hex << s;
    }
}

TEST_F(Keys, OrdinaryKeysAndTheirSpecialCases) {
    struct keystroke {
        const char* name;
        std::uint8_t ascii, scan, shift;
        std::uint16_t expected;
    };
    // The scan code separates keys with equal ASCII: 8 is Backspace on scan 0x0E but Ctrl-H on
    // 0x23. In the shift byte 1 and 2 are the Shift keys and 4 is Ctrl; with 6 on Enter, Ctrl wins
    // and gives 0xDE. Scan 0x1C alone does not make an Enter, since with ASCII 0x7F the byte
    // passes unchanged.
    const keystroke cases[] = {
        {"Backspace", 8, 0x0E, 0, 0xDC},
        {"Ctrl-H", 8, 0x23, 4, 8},
        {"Ctrl-J", 10, 0x24, 4, 10},
        {"Ctrl-K", 11, 0x25, 4, 11},
        {"Ctrl-L", 12, 0x26, 4, 12},
        {"Enter", 13, 0x1C, 0, 13},
        {"Ctrl-Enter", 10, 0x1C, 4, 0xDE},
        {"right Shift-Enter", 13, 0x1C, 1, 0xDF},
        {"left Shift-Enter", 13, 0x1C, 2, 0xDF},
        {"Ctrl-Shift-Enter", 10, 0x1C, 6, 0xDE},
        {"Enter on another ASCII code", 0x7F, 0x1C, 0, 0x7F},
        {"Tab", 9, 0x0F, 0, 9},
        {"Esc", 27, 0x01, 0, 27},
        {"a", 'a', 0x1E, 0, 'a'},
        {"A with Shift", 'A', 0x1E, 2, 'A'},
        {"Ctrl-A", 1, 0x1E, 4, 1},
        {"a high byte", 0xFF, 0, 0, 0xFF},
        {"a byte 8 from elsewhere", 8, 0, 0, 8},
        {"F10", 0, 0x44, 0, 0x89},
        {"Alt-0", 0, 0x81, 0, 0xC1},
        {"Alt-Z", 0, 0x2C, 0, 0xDB},
        {"unnamed scan code 0x45", 0, 0x45, 0, 0},
        {"past the table 0x85", 0, 0x85, 0, 0},
    };
    for (const auto& k : cases) EXPECT_EQ(key_of(k.ascii, k.scan, k.shift), k.expected) << k.name;
}

TEST_F(Keys, TranslationReturnsTheCurrentCodeVariables) {
    // These are globals that other tests expect at their defaults, so they are saved here and put
    // back below. EXPECT, unlike ASSERT, lets the restoring lines run after a failure.
    const std::uint16_t home = key_home, fbase = key_fbase, bksp = key_bksp;
    key_home = 0x1234;
    key_fbase = 0x0100;
    key_bksp = 0x7F;
    EXPECT_EQ(key_of(0, 0x47), 0x1234);
    // Scan 0x3B is F1, which answers key_fbase + 1.
    EXPECT_EQ(key_of(0, 0x3B), 0x0101);
    EXPECT_EQ(key_of(8, 0x0E), 0x7F);
    key_home = home;
    key_fbase = fbase;
    key_bksp = bksp;
}

// Nothing was pushed, and the test keyboard treats that as the end of input. Both reading calls
// must return 0 instead of blocking.
TEST_F(Keys, EndedInputAnswersAtOnce) {
    EXPECT_EQ(key_ready(), 0);
    EXPECT_EQ(key_get(), 0);
    EXPECT_EQ(key_wait(), 0);
}

TEST_F(Keys, ReadyNeverConsumes) {
    plat_test_push_key('y', 0x15, 0);
    EXPECT_EQ(key_ready(), 1);
    EXPECT_EQ(key_ready(), 1);
    EXPECT_EQ(key_wait(), 'y');
    EXPECT_EQ(key_ready(), 0);
}

std::int16_t supply_yes() { return 1; }
int polls = 0;
// Fires on the third call, so a test can prove that key_get keeps polling rather than asking once.
std::int16_t poll_third() { return ++polls == 3 ? 1 : 0; }
std::int16_t answer_yes() { return 1; }
std::int16_t answer_no() { return 0; }
int evterms = 0;
std::int16_t count_evterm() {
    ++evterms;
    return 0;
}
// The sum of two 16-bit values is an int, hence the cast back.
std::int16_t add_hook3(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>(a + b); }

TEST_F(Keys, ExtensionPoints) {
    // A key supplier answers before the keyboard is asked.
    plat_test_push_key('x', 0x2D, 0);
    // When key_supply answers nonzero, key_get returns key_pending and leaves the keyboard alone.
    // The 'x' pushed before is still waiting and comes out once jmp_nop is the supplier again.
    key_pending = 0x1FF;
    key_supply = supply_yes;
    EXPECT_EQ(key_get(), 0x1FF);
    key_supply = jmp_nop;
    key_pending = 0;
    EXPECT_EQ(key_get(), 'x');

    // An event source: polled until it fires, or until a key waits.
    key_evflag = 1;
    key_evpoll = poll_third;
    polls = 0;
    EXPECT_EQ(key_get(), key_event);
    EXPECT_EQ(polls, 3);
    // A source that never fires must not hold back a waiting key.
    key_evpoll = answer_no;
    plat_test_push_key('k', 0x25, 0);
    EXPECT_EQ(key_get(), 'k');
    // With the queue empty, key_ready takes its answer from key_evready alone.
    key_evready = answer_yes;
    EXPECT_EQ(key_ready(), 1);
    key_evready = answer_no;
    EXPECT_EQ(key_ready(), 0);

    // jmp_term shuts the event source down only while it is installed.
    evterms = 0;
    key_evterm = count_evterm;
    jmp_term();
    EXPECT_EQ(evterms, 1);
    // The flag decides, not the pointer: key_evterm is still set, yet the next jmp_term does not
    // call it.
    key_evflag = 0;
    jmp_term();
    EXPECT_EQ(evterms, 1);
    key_evready = key_evpoll = key_evterm = nullptr;

    EXPECT_EQ(key_callhook3(2, 3), 0) << "the default third hook answers 0";
    key_hook3 = add_hook3;
    EXPECT_EQ(key_callhook3(2, 3), 5);
    key_sethook2(answer_yes);
    EXPECT_EQ(key_hook2, answer_yes);
    key_sethook2(jmp_nop);
    EXPECT_EQ(key_auxget(), 0);
    key_aux = 0x4242;
    EXPECT_EQ(key_auxget(), 0x4242);
    key_aux = 0;
}

// The bytes a terminal sends for one key: how many are used and the key code
// that the PC keystroke gives.
struct sequence_case {
    const char* name;
    // A std::string, not a char pointer, because the NUL case holds a zero byte that must count in
    // its length.
    std::string bytes;
    // Bytes of the first key only; whatever follows is left for the next call.
    std::size_t used;
    std::uint16_t key;
};

TEST(TermTranslate, TerminalSequences) {
    // The number after the semicolon is 1 plus Shift 1, Alt 2 and Ctrl 4: "1;7" is Ctrl with Alt,
    // and Alt decides. Unknown or unfinished sequences are used up with code 0, so that their tail
    // is not read as typed letters; a control byte that breaks one off stays for the next key.
    // UTF-8 characters become their PC code page byte, and a lead byte without its continuation
    // passes as itself. Literals such as "\x1b" "a" are split because a hex escape would swallow
    // the following hex digit.
    const sequence_case cases[] = {
        {"Up", "\x1b[A", 3, 0x0B},
        {"Down", "\x1b[B", 3, 0x0A},
        {"Right", "\x1b[C", 3, 0x0C},
        {"Left", "\x1b[D", 3, 0x08},
        {"Home", "\x1b[H", 3, 0x8A},
        {"End", "\x1b[F", 3, 0x8B},
        {"Up, application mode", "\x1bOA", 3, 0x0B},
        {"Home, application mode", "\x1bOH", 3, 0x8A},
        {"End, application mode", "\x1bOF", 3, 0x8B},
        {"Home 1~", "\x1b[1~", 4, 0x8A},
        {"Ins", "\x1b[2~", 4, 0x8E},
        {"Del", "\x1b[3~", 4, 0x8F},
        {"End 4~", "\x1b[4~", 4, 0x8B},
        {"PgUp", "\x1b[5~", 4, 0x8C},
        {"PgDn", "\x1b[6~", 4, 0x8D},
        {"F1", "\x1bOP", 3, 0x80},
        {"F2", "\x1bOQ", 3, 0x81},
        {"F3", "\x1bOR", 3, 0x82},
        {"F4", "\x1bOS", 3, 0x83},
        {"F1 11~", "\x1b[11~", 5, 0x80},
        {"F4 14~", "\x1b[14~", 5, 0x83},
        {"F5", "\x1b[15~", 5, 0x84},
        {"F6", "\x1b[17~", 5, 0x85},
        {"F9", "\x1b[20~", 5, 0x88},
        {"F10", "\x1b[21~", 5, 0x89},
        {"F11 (no PC code)", "\x1b[23~", 5, 0},
        {"F12 (no PC code)", "\x1b[24~", 5, 0},
        {"F1, Linux console", "\x1b[[A", 4, 0x80},
        {"F5, Linux console", "\x1b[[E", 4, 0x84},
        {"Shift-F1", "\x1b[1;2P", 6, 0x90},
        {"Shift-F10", "\x1b[21;2~", 7, 0x99},
        {"Ctrl-F1", "\x1b[1;5P", 6, 0xA4},
        {"Ctrl-F10", "\x1b[21;5~", 7, 0xAD},
        {"Alt-F5", "\x1b[15;3~", 7, 0xB2},
        {"Alt-F10", "\x1b[21;3~", 7, 0xB7},
        {"Ctrl-Alt-F1 (Alt wins)", "\x1b[1;7P", 6, 0xAE},
        {"Shift-Up", "\x1b[1;2A", 6, 0x0B},
        {"Ctrl-Left", "\x1b[1;5D", 6, 0x9B},
        {"Ctrl-Right", "\x1b[1;5C", 6, 0x9C},
        {"Ctrl-Home", "\x1b[1;5H", 6, 0x9D},
        {"Ctrl-End", "\x1b[1;5F", 6, 0x9E},
        {"Ctrl-PgUp", "\x1b[5;5~", 6, 0x9F},
        {"Ctrl-PgDn", "\x1b[6;5~", 6, 0xA0},
        {"Ctrl-Up (no PC code)", "\x1b[1;5A", 6, 0},
        {"Alt-Up (no PC code)", "\x1b[1;3A", 6, 0},
        {"Shift-Tab", "\x1b[Z", 3, 0x9A},
        {"keypad Enter", "\x1bOM", 3, 13},
        {"unknown ~ key", "\x1b[99~", 5, 0},
        {"unknown final", "\x1b[1;2q", 6, 0},
        {"Alt-a", "\x1b" "a", 2, 0xC2},
        {"Alt-z", "\x1bz", 2, 0xDB},
        {"Alt-Shift-q", "\x1bQ", 2, 0xD2},
        {"Alt-1", "\x1b" "1", 2, 0xB8},
        {"Alt-9", "\x1b" "9", 2, 0xC0},
        {"Alt-0", "\x1b" "0", 2, 0xC1},
        {"Alt-minus", "\x1b-", 2, 0xA2},
        {"Alt-equals", "\x1b=", 2, 0xA3},
        {"Alt with another key", "\x1b;", 2, 0},
        {"lone Esc", "\x1b", 1, 27},
        {"Backspace as DEL", "\x7f", 1, 0xDC},
        {"Backspace as BS", "\x08", 1, 0xDC},
        {"Enter as CR", "\r", 1, 13},
        {"Enter as LF", "\n", 1, 13},
        {"Tab", "\t", 1, 9},
        {"a letter", "y", 1, 'y'},
        {"Ctrl-A", "\x01", 1, 1},
        {"Ctrl-K", "\x0b", 1, 11},
        {"NUL (Ctrl-2)", std::string(1, '\0'), 1, 0},
        {"e acute in UTF-8", "\xc3\xa9", 2, 0x82},
        {"box corner in UTF-8", "\xe2\x94\x8c", 3, 0xDA},
        {"a character the PC has not", "\xe2\x82\xac", 3, 0},
        {"a stray UTF-8 lead byte", "\xc3", 1, 0xC3},
        {"a lead byte without its continuation", "\xc3" "a", 1, 0xC3},
        {"only the first key is used", "\x1b[Ay", 3, 0x0B},
        {"one byte, then the next key", "ab", 1, 'a'},
        {"a sequence that never ended", "\x1b[1;5", 5, 0},
        {"ESC [ alone", "\x1b[", 2, 0},
        {"a sequence broken off by a control byte", "\x1b[1\x01", 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a mark so that a field the translation leaves unwritten shows up as a wrong
        // code.
        plat_key k{0xEE, 0xEE, 0xEE};
        const std::size_t used =
            plat_term_translate(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), &k);
        EXPECT_EQ(used, c.used);
        // Checks both stages together: the bytes become a PC keystroke, and key_translate turns
        // that into the key code.
        EXPECT_EQ(key_translate(k.ascii, k.scan, k.shift), c.key);
    }
}

// Looks at the keystroke itself, since different ones can end in the same key code. Line feed, for
// example, must arrive as ASCII 13 without shift bits: ASCII 10 on scan 0x1C with Ctrl would be
// Ctrl-Enter.
TEST(TermTranslate, KeystrokesOfTheSpecialKeys) {
    auto one = [](const std::string& bytes) {
        plat_key k{};
        plat_term_translate(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &k);
        // Widened to int so that a failure prints numbers, not characters.
        return std::vector<int>{k.ascii, k.scan, k.shift};
    };
    EXPECT_EQ(one("\x7f"), (std::vector<int>{8, 0x0E, 0}));
    EXPECT_EQ(one("\x08"), (std::vector<int>{8, 0x0E, 0}));
    EXPECT_EQ(one("\r"), (std::vector<int>{13, 0x1C, 0}));
    EXPECT_EQ(one("\n"), (std::vector<int>{13, 0x1C, 0}));
    EXPECT_EQ(one("\x1b"), (std::vector<int>{27, 0x01, 0}));
    // A modified key has a scan code of its own and also reports the modifier: 0x73 with the Ctrl
    // bit 4, and below 0x54 with the Shift bit 2.
    EXPECT_EQ(one("\x1b[1;5D"), (std::vector<int>{0, 0x73, 0x04}));
    EXPECT_EQ(one("\x1b[1;2P"), (std::vector<int>{0, 0x54, 0x02}));
    // Starts from nonzero values to show that empty input uses no bytes but still clears the
    // keystroke.
    plat_key k{1, 2, 3};
    EXPECT_EQ(plat_term_translate(nullptr, 0, &k), 0u);
    EXPECT_EQ(std::vector<int>({k.ascii, k.scan, k.shift}), (std::vector<int>{0, 0, 0}));
}

}  // namespace
}  // namespace console_test
