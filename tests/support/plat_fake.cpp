// The stand-ins behind the platform seam: the console rendered into a
// string, a queue of keystrokes, a fixed clock and the countdowns that make
// an allocation or a write fail. Linked into test programs only.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "plat.h"
#include "plat_seam.h"
#include "plat_test.h"
#include "runtime.h"

namespace {

std::string transcript;
std::deque<plat_key> keys;
plat_clock fixed_clock{};
int alloc_countdown = 0;
int alloc_calls = 0;
int write_countdown = 0;
int write_calls = 0;

bool queue_ready() { return !keys.empty(); }

// An empty queue answers like an exhausted stdin.
plat_key queue_read() {
    if (keys.empty()) return plat_key{0, 0, 0};
    const plat_key k = keys.front();
    keys.pop_front();
    return k;
}

bool count_alloc() {
    ++alloc_calls;
    return alloc_countdown > 0 && --alloc_countdown == 0;
}

bool count_write() {
    ++write_calls;
    return write_countdown > 0 && --write_countdown == 0;
}

}  // namespace

void plat_test_reset() {
    transcript.clear();
    keys.clear();
    alloc_countdown = alloc_calls = 0;
    write_countdown = write_calls = 0;
    plat_hooks = plat_seam{};
    plat_hooks.transcript = &transcript;
    plat_hooks.key_ready = queue_ready;
    plat_hooks.key_read = queue_read;
    plat_hooks.alloc_fault = count_alloc;
    plat_hooks.write_fault = count_write;
    plat_screen_reset();
    plat_keyboard_reset();
    state_reset();
}

std::string& plat_test_transcript() {
    // A line is rendered when it ends; what a test reads shows the line so
    // far too.
    plat_render_settle();
    return transcript;
}

void plat_test_set_tty(bool tty) { plat_render_set_tty(tty); }

void plat_test_set_mono(bool mono) { plat_hooks.mono = mono; }

void plat_test_named_temporaries(bool named) { plat_hooks.named_temporaries = named; }

void plat_test_push_key(std::uint8_t ascii, std::uint8_t scan, std::uint8_t shift) {
    keys.push_back(plat_key{ascii, scan, shift});
}

void plat_test_set_clock(const plat_clock& c) {
    fixed_clock = c;
    plat_hooks.clock = &fixed_clock;
}

void plat_test_fail_alloc(int n) { alloc_countdown = n > 0 ? n : 0; }

int plat_test_alloc_calls() { return alloc_calls; }

void plat_test_fail_write(int n) { write_countdown = n > 0 ? n : 0; }

int plat_test_write_calls() { return write_calls; }

void plat_test_transcript_at_exit() {
    // Tools end through exit(); a death test compares what the user would
    // have seen, so the dying child hands its transcript to stderr last.
    std::atexit([] {
        plat_flush();
        std::fwrite(transcript.data(), 1, transcript.size(), stderr);
        std::fflush(stderr);
    });
}
