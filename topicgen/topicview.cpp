// topicview: shows a help file that topicgen wrote, as text or, on a
// terminal, in a viewer (tv_view.cpp).
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>

#include "front.h"
#include "tv.h"
#include "runtime.h"
#include "win.h"

// Reads one help file and prints it as plain text or hands it to the interactive viewer. main
// prepares the run time and window system, then tv_main takes the options, loads the whole file
// and looks up the passage if one was named. The text form goes through tv_listfile or
// tv_listpassage, whose help-file strings pass through tv_outtext, while their own headings and
// numbers go straight to tv_out.
const char* const tv_usagetext[3] = {
    "Usage: topicview [--list] <file.hlp> [<passage>]",
    "",
    "Without a passage, the passages of the help file; with one, its pages.",
};

const char* const tv_optionhelp[1] = {
    "  --list               the text form, also on a terminal",
};

namespace {

bool tv_list = false;

const front_opt tv_opts[] = {{"list"}};

// The option table holds a single entry, so the callback need not look at which option it was
// given.
bool tv_take(void*, const front_opt&, const char*) {
    tv_list = true;
    return true;
}

void tv_out(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// Text of a help file as the screen shows it: no byte reaches a terminal raw.
void tv_outtext(std::string_view text) {
    for (const char c : text) tv_out(tg_hglyph(static_cast<std::uint8_t>(c)));
}

}  // namespace

void tv_listfile(const tg_hfile& file) {
    // Starting at the heading's own length keeps width - 7 from wrapping below zero. With a
    // longest name of 10, the heading gets 3 blanks and a name of 4 gets 6.
    std::size_t width = 7;  // "passage"
    for (const tg_hpassage& p : file.passages) width = std::max(width, p.name.size());
    tv_out("passage" + std::string(width - 7, ' ') + "  pages   tags  title\n");
    for (const tg_hpassage& p : file.passages) {
        // Two 20-digit counts and the 6 blanks take 46 characters, so the buffer holds any 64-bit
        // values.
        char counts[64];
        std::snprintf(counts, sizeof counts, "  %5zu  %5zu  ", p.pages.size(), p.tags.size());
        tv_outtext(p.name);
        tv_out(std::string(width - p.name.size(), ' '));
        tv_out(counts);
        tv_outtext(p.title);
        tv_out("\n");
    }
}

void tv_listpassage(const tg_hpassage& p) {
    tv_outtext(p.name);
    tv_out(": ");
    tv_outtext(p.title);
    tv_out("\n");
    for (std::size_t g = 0; g < p.pages.size(); ++g) {
        const tg_hpage& page = p.pages[g];
        tv_out("\npage " + std::to_string(g + 1) + " of " + std::to_string(p.pages.size()) + "\n");
        for (std::size_t r = 0; r < page.text.size(); ++r) {
            const std::string_view text = page.text[r];
            std::size_t at = 0;
            // Tag numbers start at 1 and index the passage's list as n - 1; a first_tag of 0 means
            // the page has none.
            for (std::uint32_t n = page.first_tag; n != 0 && n <= page.last_tag; ++n) {
                const tg_htag& t = p.tags[n - 1];
                // A tag starting before at would overlap text already printed, so it gets no
                // brackets here but still appears in the list below. A tag at column 5 of length 4
                // prints 4 plain characters, then 4 in brackets, and moves at to 8.
                if (t.row != r + 1 || t.column - 1 < at) continue;
                tv_outtext(text.substr(at, t.column - 1 - at));
                tv_out("[");
                tv_outtext(text.substr(t.column - 1, t.length));
                tv_out("]" + std::to_string(n));
                at = t.column - 1 + t.length;
            }
            tv_outtext(text.substr(at));
            tv_out("\n");
        }
        if (page.first_tag != 0) {
            tv_out("\n");
            for (std::uint32_t n = page.first_tag; n <= page.last_tag; ++n) {
                tv_out("  " + std::to_string(n) + " -> ");
                tv_outtext(p.tags[n - 1].file);
                tv_out(" ");
                tv_outtext(p.tags[n - 1].passage);
                tv_out("\n");
            }
        }
    }
}

int tv_main(int argc, char** argv) {
    tv_list = false;
    const front_optresult r = front_options(argc, argv, tv_opts, tv_take, nullptr);
    if (r.first < 0) front_optfail(r);
    const std::vector<char*> args = front_positional(argc, argv, r.first);
    // n counts the program name: 2 is a file alone, 3 adds a passage.
    const int n = static_cast<int>(args.size()) - 1;
    if (n < 2 || n > 3) {
        for (const char* line : tv_usagetext) vid_putline(line);
        jmp_abort();
    }
    front_batch = true;
    tg_hfile file;
    std::string error;
    if (!tg_hread(args[1], file, error)) {
        front_reportat(args[1], 0, front_kind::error, error);
        jmp_abort();
    }
    const tg_hpassage* p = nullptr;
    if (n == 3) {
        p = file.find(args[2]);
        if (p == nullptr) {
            front_reportat(args[1], 0, front_kind::error, std::string("has no passage \"") + args[2] + "\"");
            jmp_abort();
        }
    }
    // Redirected input alone also selects the text form, since the viewer needs keys.
    if (tv_list || !tv_isterminal()) {
        if (p == nullptr) tv_listfile(file);
        else tv_listpassage(*p);
        // Buffered output may fail only when flushed; ferror also catches earlier failed writes.
        if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) jmp_fatal("? Error writing output");
    } else if (file.passages.empty()) {
        // front() on an empty list would be undefined; the text form just prints its heading.
        front_reportat(args[1], 0, front_kind::error, "has no passages to show");
        jmp_abort();
    } else {
        tv_view(file, p != nullptr ? *p : file.passages.front());
    }
    jmp_term();
    return 0;
}

int main(int argc, char** argv) {
    front_stdargs(argc, argv, {"topicview", nullptr, tv_usagetext, tv_optionhelp});
    // win_start makes the root window, the parent of the viewer's window.
    jmp_init(win_start);
    return tv_main(argc, argv);
}
