// topicview's viewer: one boxed standard window over the whole screen, the
// passage's title on its top line, the page's text inside with its tags
// highlighted (the chosen one in reverse), the chosen tag's reference below
// the text, and where the page stands on the bottom line.
//
// Page Down and Page Up turn pages, Tab and Shift-Tab choose the next and
// the previous tag of the page, Enter follows the chosen tag (into another
// help file found beside this one by the tag's file word), Backspace goes
// back to where the last Enter came from, Esc or q quits.
#include <memory>
#include <string>
#include <vector>

#include "key.h"
#include "plat.h"
#include "tv.h"
#include "vid.h"
#include "win.h"

namespace {

struct tv_place {
    const tg_hfile* file;
    const tg_hpassage* passage;
    std::size_t page;       // from 0
    std::uint32_t tag;      // the chosen tag's number, 0 for none
};

constexpr std::int16_t tv_textrow = 2;   // window row of a page's first line
constexpr std::int16_t tv_textcol = 3;   // window column of a line's first character
constexpr auto tv_width = static_cast<std::int16_t>(tg_screenwidth);  // characters of a line shown
constexpr std::int16_t tv_status = 24;   // window row of the chosen tag's reference

class tv_viewer {
public:
    tv_viewer(const tg_hfile& file, const tg_hpassage& p) : at_{&file, &p, 0, 0} { firsttag(); }

    void run() {
        win_stdinit();
        if (win_create(&w_, win_std2(), 1, 25, 1, 80, nullptr, 0, nullptr) != 0) jmp_fatal("? Out of memory");
        win_select(w_);
        plat_show_begin();
        for (;;) {
            draw();
            plat_show_paint(vid_screen);
            const std::uint16_t k = key_get();
            message_.clear();
            if (k == key_esc || k == 'q' || k == 'Q' || k == 0) break;  // 0: the input has ended
            if (k == key_pgdn) turn(+1);
            else if (k == key_pgup) turn(-1);
            else if (k == key_tab) move(+1);
            else if (k == key_btab) move(-1);
            else if (k == key_enter || k == '\r') follow();
            else if (k == key_bksp || k == 8) back();
        }
        plat_show_end();
        win_select(win_root);
        win_destroy(w_);
    }

private:
    const tg_hpage& page() const { return at_.passage->pages[at_.page]; }

    void firsttag() { at_.tag = page().first_tag; }

    void turn(int by) {
        const std::size_t pages = at_.passage->pages.size();
        if (by > 0 && at_.page + 1 < pages) ++at_.page;
        else if (by < 0 && at_.page > 0) --at_.page;
        else return;
        firsttag();
    }

    // The next or the previous tag of the page, round from the last to the first.
    void move(int by) {
        const tg_hpage& g = page();
        if (g.first_tag == 0) return;
        if (by > 0) at_.tag = at_.tag >= g.last_tag ? g.first_tag : at_.tag + 1;
        else at_.tag = at_.tag <= g.first_tag ? g.last_tag : at_.tag - 1;
    }

    void follow() {
        if (at_.tag == 0) return;
        const tg_htag& t = at_.passage->tags[at_.tag - 1];
        const tg_hfile* file = nullptr;
        if (tg_hnames(t.file, at_.file->path)) {
            file = at_.file;
        } else {
            const std::string path = tg_hbeside(at_.file->path, t.file);
            if (path.empty()) {
                message_ = "No help file " + std::string(t.file) + " beside " + at_.file->path;
                return;
            }
            file = open(path);
            if (file == nullptr) return;
        }
        const tg_hpassage* p = file->find(t.passage);
        if (p == nullptr) {
            message_ = file->path + " has no passage \"" + std::string(t.passage) + "\"";
            return;
        }
        history_.push_back(at_);
        at_ = {file, p, 0, 0};
        firsttag();
    }

    void back() {
        if (history_.empty()) return;
        at_ = history_.back();
        history_.pop_back();
    }

    // A help file read once and kept for the rest of the run.
    const tg_hfile* open(const std::string& path) {
        for (const auto& f : opened_)
            if (f->path == path) return f.get();
        auto f = std::make_unique<tg_hfile>();
        std::string error;
        if (!tg_hread(path, *f, error)) {
            message_ = path + ": " + error;
            return nullptr;
        }
        opened_.push_back(std::move(f));
        return opened_.back().get();
    }

    // Text on a row of the window from a column, cut at the last column.
    void put(std::int16_t row, std::int16_t col, std::string_view text, std::int16_t last, std::uint8_t attr) {
        for (const char c : text) {
            if (col > last) return;
            win_putchr(w_, row, col, static_cast<std::uint8_t>(c));
            win_putattr(w_, row, col, attr);
            ++col;
        }
    }

    void draw() {
        win_draw();
        const auto border = static_cast<std::uint8_t>(win_send(w_, win_msg_bdrattr, 0));
        const auto client = static_cast<std::uint8_t>(win_send(w_, win_msg_attr, 0));
        const auto high = static_cast<std::uint8_t>(win_send(w_, win_msg_hiattr, 0));
        const auto chosen = static_cast<std::uint8_t>(win_send(w_, win_msg_revattr, 0));
        const tg_hpassage& p = *at_.passage;
        const std::string title = " " + std::string(p.title.substr(0, 70)) + " ";
        put(1, static_cast<std::int16_t>(1 + (80 - static_cast<int>(title.size())) / 2), title, 78, border);
        const tg_hpage& g = page();
        for (std::size_t r = 0; r < g.text.size(); ++r)
            put(static_cast<std::int16_t>(tv_textrow + r), tv_textcol, g.text[r],
                tv_textcol + tv_width - 1, client);
        for (std::uint32_t n = g.first_tag; n != 0 && n <= g.last_tag; ++n) {
            const tg_htag& t = p.tags[n - 1];
            const std::string_view text = g.text[t.row - 1].substr(t.column - 1, t.length);
            put(static_cast<std::int16_t>(tv_textrow + t.row - 1), static_cast<std::int16_t>(tv_textcol + t.column - 1),
                text, tv_textcol + tv_width - 1, n == at_.tag ? chosen : high);
        }
        std::string status = message_;
        if (status.empty() && at_.tag != 0) {
            const tg_htag& t = p.tags[at_.tag - 1];
            status = "-> " + std::string(t.file) + " " + std::string(t.passage);
        }
        put(tv_status, tv_textcol, status, tv_textcol + tv_width - 1, client);
        const std::string where = " Page " + std::to_string(at_.page + 1) + " of " + std::to_string(p.pages.size()) + " ";
        put(25, 3, where, 78, border);
        const std::string keys = " PgDn PgUp Tab Enter Bksp Esc ";
        put(25, static_cast<std::int16_t>(78 - keys.size() + 1), keys, 78, border);
    }

    tv_place at_;
    std::vector<tv_place> history_;
    std::vector<std::unique_ptr<tg_hfile>> opened_;
    std::string message_;
    win_obj* w_ = nullptr;
};

}  // namespace

void tv_view(const tg_hfile& file, const tg_hpassage& p) {
    tv_viewer viewer(file, p);
    viewer.run();
}
