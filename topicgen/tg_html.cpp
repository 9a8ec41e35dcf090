// topicgen --html: one standalone HTML page per help file. Each passage is
// a section, each page a block drawn as the text screen shows it, and each
// tag a link to its passage, in the same page or in another given file's
// page. A tag whose file was not given, or whose passage its file does not
// have, stays plain text with a note below its page.
#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_map>

#include "front.h"
#include "plat.h"
#include "tg.h"
#include "tg_help.h"

namespace {

namespace fs = std::filesystem;

// Text as HTML: the markup characters escaped, a control byte as the glyph
// the PC screen shows for it, and so any byte above 127.
void tg_esc(std::string& out, std::string_view text) {
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += plat_glyph_utf8(static_cast<std::uint8_t>(c));
    }
}

// The anchor of a passage: letters, digits, '-' and '.' as they are, any
// other byte as "_" and two hex digits, so that every name gives one anchor
// that needs no escaping in an address.
std::string tg_anchor(std::string_view name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string a = "p-";
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
            a += c;
        } else {
            a += '_';
            a += hex[b >> 4];
            a += hex[b & 15];
        }
    }
    return a;
}

// The page's name in dir: the help file's name with .html for its extension.
std::string tg_pagename(const std::string& path) {
    return fs::path(path).filename().replace_extension(".html").string();
}

const char tg_style[] =
    "body{font-family:sans-serif;margin:2em;background:#f4f4f4;color:#222}\n"
    "nav li{margin:.1em 0}\n"
    "section{margin:2.5em 0}\n"
    "h2{margin-bottom:.2em}\n"
    ".name{color:#666;margin-top:0;font-family:monospace}\n"
    ".screen{font-family:monospace;font-size:15px;line-height:1.25;white-space:pre;display:inline-block;"
    "background:#0000aa;color:#e0e0e0;padding:.6em 1ch;border:4px double #e0e0e0;min-width:76ch;"
    "min-height:21.25em;margin:.4em 0;vertical-align:top}\n"
    ".screen a{color:#ffff55;text-decoration:none;background:#0000cc}\n"
    ".screen a:hover,.screen a:focus{background:#00aaaa;color:#000}\n"
    ".screen .plain{color:#ff8080}\n"
    ".page{color:#666;font-size:90%}\n"
    ".note{color:#933;font-size:90%;margin:.2em 0}\n";

// Where a tag leads: the address, or empty and the note to show.
struct tg_target {
    std::string href;
    std::string note;
};

class tg_htmlpage {
public:
    tg_htmlpage(const std::vector<tg_hfile>& files, std::size_t self) : files_(files), self_(self) {}

    std::string make() {
        const tg_hfile& f = files_[self_];
        const std::string name = fs::path(f.path).filename().string();
        out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
        tg_esc(out_, name);
        out_ += "</title>\n<style>\n";
        out_ += tg_style;
        out_ += "</style>\n</head>\n<body>\n<h1>";
        tg_esc(out_, name);
        out_ += "</h1>\n<nav>\n<ul>\n";
        // A second passage of a name gets an anchor of its own ("_x2" comes
        // from no name); a tag leads to the first, as the index finds it.
        std::unordered_map<std::string_view, int> seen;
        for (const tg_hpassage& p : f.passages) {
            const int n = ++seen[p.name];
            anchors_.push_back(tg_anchor(p.name) + (n > 1 ? "_x" + std::to_string(n) : ""));
        }
        for (std::size_t i = 0; i < f.passages.size(); ++i) {
            const tg_hpassage& p = f.passages[i];
            out_ += "<li><a href=\"#" + anchors_[i] + "\">";
            tg_esc(out_, p.title);
            out_ += "</a></li>\n";
        }
        out_ += "</ul>\n</nav>\n";
        for (std::size_t i = 0; i < f.passages.size(); ++i) passage(f.passages[i], anchors_[i]);
        out_ += "</body>\n</html>\n";
        return std::move(out_);
    }

private:
    tg_target target(const tg_htag& t) const {
        for (std::size_t j = 0; j < files_.size(); ++j) {
            if (!tg_hnames(t.file, files_[j].path)) continue;
            const std::string there = fs::path(files_[j].path).filename().string();
            if (files_[j].find(t.passage) == nullptr)
                return {"", "refers to passage \"" + std::string(t.passage) + "\", which " + there + " does not have"};
            return {(j == self_ ? "" : tg_pagename(files_[j].path)) + "#" + tg_anchor(t.passage), ""};
        }
        return {"", "refers to " + std::string(t.file) + " " + std::string(t.passage) +
                        "; that help file is not among those made into pages"};
    }

    void passage(const tg_hpassage& p, const std::string& anchor) {
        // The tags in the order of their places, taken line by line.
        std::vector<const tg_htag*> tags;
        for (const tg_htag& t : p.tags) tags.push_back(&t);
        std::stable_sort(tags.begin(), tags.end(), [](const tg_htag* a, const tg_htag* b) {
            return a->page != b->page ? a->page < b->page : a->row != b->row ? a->row < b->row : a->column < b->column;
        });
        std::size_t next = 0;
        out_ += "<section id=\"" + anchor + "\">\n<h2>";
        tg_esc(out_, p.title);
        out_ += "</h2>\n<p class=\"name\">";
        tg_esc(out_, p.name);
        out_ += "</p>\n";
        for (std::size_t g = 0; g < p.pages.size(); ++g) {
            const tg_hpage& page = p.pages[g];
            if (p.pages.size() > 1)
                out_ += "<p class=\"page\">Page " + std::to_string(g + 1) + " of " + std::to_string(p.pages.size()) +
                        "</p>\n";
            out_ += "<div class=\"screen\">";
            std::vector<std::string> notes;
            for (std::size_t r = 0; r < page.text.size(); ++r) {
                std::vector<const tg_htag*> on;
                while (next < tags.size() && tags[next]->page == g + 1 && tags[next]->row == r + 1) on.push_back(tags[next++]);
                line(on, page.text[r], notes);
                out_ += '\n';
            }
            out_ += "</div>\n";
            for (const std::string& n : notes) out_ += "<p class=\"note\">" + n + "</p>\n";
        }
        out_ += "</section>\n";
    }

    // One text line with its tags.
    void line(const std::vector<const tg_htag*>& on, std::string_view text, std::vector<std::string>& notes) {
        std::size_t at = 0;
        for (const tg_htag* t : on) {
            const std::size_t from = t->column - 1;
            if (from < at) continue;  // a tag that overlaps the one before is left as text
            tg_esc(out_, text.substr(at, from - at));
            const std::string_view shown = text.substr(from, t->length);
            const tg_target to = target(*t);
            if (to.href.empty()) {
                out_ += "<span class=\"plain\">";
                tg_esc(out_, shown);
                out_ += "</span>";
                std::string n = "“";
                tg_esc(n, shown);
                n += "” ";
                tg_esc(n, to.note);
                notes.push_back(n + ".");
            } else {
                out_ += "<a href=\"" + to.href + "\">";
                tg_esc(out_, shown);
                out_ += "</a>";
            }
            at = from + t->length;
        }
        tg_esc(out_, text.substr(at));
    }

    const std::vector<tg_hfile>& files_;
    std::size_t self_;
    std::string out_;
    std::vector<std::string> anchors_;
};

}  // namespace

int tg_htmlmain(const std::string& dir, const std::vector<std::string>& files) {
    std::vector<tg_hfile> read(files.size());
    bool failed = false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::string error;
        if (!tg_hread(files[i], read[i], error)) {
            front_reportat(files[i], 0, front_kind::error, error);
            failed = true;
            continue;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (tg_pagename(files[j]) == tg_pagename(files[i])) {
                front_reportat(files[i], 0, front_kind::error,
                               "makes the same page as " + files[j] + " (" + tg_pagename(files[i]) + ")");
                failed = true;
            }
    }
    if (failed) return 1;
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string page = (fs::path(dir) / tg_pagename(files[i])).string();
        const int out = out_create(page.c_str());
        if (out < 0) {
            front_reportat(page, 0, front_kind::error, std::string("cannot be created: ") + plat_errtext());
            return 1;
        }
        const std::string text = tg_htmlpage(read, i).make();
        if (!out_write(out, text.data(), text.size())) {
            front_reportat(page, 0, front_kind::error, "cannot be written");
            return 1;
        }
    }
    if (!out_commit()) {
        front_reportat(dir, 0, front_kind::error, "the pages cannot be written");
        return 1;
    }
    return 0;
}
