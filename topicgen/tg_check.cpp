// topicgen: the checks of help sources and help files. The reading pass
// reports what it sees in one file (a line too wide, a title cut, a second
// passage of one name); the cross-references of the tags, and the help keys
// of page definitions, are looked up once every file given is read.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "front.h"
#include "tg.h"
#include "tg_help.h"
#include "state.h"
#include "str.h"

bool tg_checks = false;

namespace {

// What --check has to say, kept until every file is read, so that each
// file's reports come together and in the order of its lines.
struct tg_report {
    std::size_t file;
    std::int32_t line;
    front_kind kind;
    std::string message;
};
bool tg_collecting = false;
std::size_t tg_collectfile = 0;
std::vector<tg_report> tg_reports;
std::vector<std::string> tg_checknames;  // the files of the reports, by number
bool tg_checkfailed = false;

// Names of the passages read so far in this file, and their lines.
std::unordered_map<std::string, std::int32_t> tg_seen;

const state_resetter tg_check_resetter([] {
    tg_checks = false;
    tg_collecting = false;
    tg_reports.clear();
    tg_seen.clear();
});

std::string tg_q(std::string_view s) { return "\"" + std::string(s) + "\""; }

void tg_say(std::int32_t line, front_kind kind, std::string message) {
    if (tg_collecting) {
        tg_reports.push_back({tg_collectfile, line, kind, std::move(message)});
    } else if (kind == front_kind::warning) {
        front_warn(line, message);
    } else {
        front_report(kind, line, message);
    }
}

void tg_twice(std::string_view name, std::int32_t line) {
    const auto [at, fresh] = tg_seen.try_emplace(std::string(name), line);
    if (!fresh)
        tg_say(line, front_kind::warning,
               "second passage named " + tg_q(name) + " (the first is at line " + std::to_string(at->second) + ")");
}

// Each tag of the passage with its file and passage words, in order: the
// words stand one after the other in tag_words.
template <class F>
void tg_eachtag(const tg_passage& p, F&& take) {
    const char* words = p.tag_words.data();
    for (const tg_tag& t : p.tags) {
        take(t, std::string_view(words, t.file_len), std::string_view(words + t.file_len, t.passage_len));
        words += t.file_len + t.passage_len;
    }
}

std::string tg_widemsg(std::int64_t width) {
    return "text line of " + std::to_string(width) + " columns is wider than " + std::to_string(tg_screenwidth);
}

}  // namespace

void tg_warnwide(std::int32_t line, std::int64_t width) {
    if (tg_checks) tg_say(line, front_kind::warning, tg_widemsg(width));
}

void tg_warncut(std::int32_t line) {
    if (tg_checks) tg_say(line, front_kind::warning, "title longer than 79 characters is cut at 79");
}

void tg_warntwice(const tg_passage& p) {
    if (tg_checks) tg_twice(std::string_view(p.name, p.name_len), p.line);
}

void tg_checkstart() {
    if (!tg_checks) return;
    tg_collecting = true;
    tg_collectfile = 0;
    tg_checknames = {front_name()};
    tg_seen.clear();
}

void tg_checkown() {
    if (!tg_checks) return;
    std::unordered_set<std::string_view> names;
    for (const auto& p : tg_passages) names.insert(std::string_view(p->name, p->name_len));
    // Whether a file word names this file, looked up once a word.
    std::unordered_map<std::string_view, bool> own;
    for (const auto& p : tg_passages)
        tg_eachtag(*p, [&](const tg_tag& t, std::string_view file, std::string_view passage) {
            const auto [at, fresh] = own.try_emplace(file, false);
            if (fresh) at->second = tg_hnames(file, tg_outname) || tg_hnames(file, tg_inname);
            if (at->second && names.count(passage) == 0)
                tg_say(t.line, front_kind::warning,
                       "tag refers to passage " + tg_q(passage) + ", which " + tg_outname + " does not have");
        });
    tg_checkflush();
}

// ---- --check ------------------------------------------------------------------------

namespace {

// One file of the check: its passage names and its tags.
struct tg_ctag {
    std::string file;
    std::string passage;
    std::int32_t line;
};
struct tg_cfile {
    std::string path;
    bool read = false;  // read without an error
    std::unordered_set<std::string> names;
    std::vector<tg_ctag> tags;
};

bool tg_ishelpfile(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".hlp";
}

// A help file: read and checked by the reader, then its lines looked at.
void tg_checkhelp(tg_cfile& f) {
    tg_hfile h;
    std::string error;
    if (!tg_hread(f.path, h, error)) {
        tg_say(0, front_kind::error, error);
        return;
    }
    f.read = true;
    for (const tg_hpassage& p : h.passages) {
        f.names.emplace(p.name);
        tg_twice(p.name, p.line);
        if (p.title.size() >= tg_namesize - 1)
            tg_say(p.line, front_kind::warning,
                   "title of " + std::to_string(p.title.size()) + " characters (titles are cut at 79)");
        for (const tg_hpage& g : p.pages)
            for (std::size_t r = 0; r < g.text.size(); ++r)
                if (static_cast<std::int64_t>(g.text[r].size()) > tg_screenwidth)
                    tg_say(g.line + static_cast<std::int32_t>(r), front_kind::warning,
                           tg_widemsg(static_cast<std::int64_t>(g.text[r].size())));
        for (const tg_htag& t : p.tags) f.tags.push_back({std::string(t.file), std::string(t.passage), t.line});
    }
}

// A help source: the reading pass, whose errors end the run as they do a
// conversion.
void tg_checksource(tg_cfile& f) {
    tg_readsource(f.path);
    f.read = true;
    for (const auto& p : tg_passages) {
        f.names.emplace(p->name, p->name_len);
        tg_eachtag(*p, [&](const tg_tag& t, std::string_view file, std::string_view passage) {
            f.tags.push_back({std::string(file), std::string(passage), t.line});
        });
    }
    tg_passages.clear();
}

// The help keys of a page definition: the name of each item of its item
// section (the first word of the line, lower case, as the page converter
// takes it), and its hlp= when that is a quoted text.
struct tg_key {
    std::string key;
    std::int32_t line;
};

bool tg_pagekeys(const std::string& path, std::vector<tg_key>& keys, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot be opened";
        return false;
    }
    enum class tg_section : std::uint8_t { header, image, items } section = tg_section::header;
    std::string raw;
    std::int32_t lineno = 0;
    while (std::getline(in, raw)) {
        ++lineno;
        if (section == tg_section::image) {
            // The image's lines are only trimmed, as the converter reads them.
            const std::string_view t = str_trim(raw.data(), nullptr);
            if (t == "entry" || t == "display") section = tg_section::items;
            continue;
        }
        // Each physical line cleaned as the page converter's line reader
        // cleans it; a final '&' continues the line.
        const std::int32_t first = lineno;
        bool more = str_cleanline(raw.data()) != 0;
        std::string line = raw.c_str();
        while (more && std::getline(in, raw)) {
            ++lineno;
            more = str_cleanline(raw.data()) != 0;
            line += raw.c_str();
        }
        const char* cursor = line.c_str();
        char word[32];
        str_lword(&cursor, word, sizeof word);
        if (word[0] == '\0') continue;
        if (section == tg_section::header) {
            if (std::strcmp(word, "image") == 0) {
                section = tg_section::image;
            } else if (std::strcmp(word, "hlp=") == 0) {
                str_skipbl(&cursor);
                if (*cursor == '"' || *cursor == '\'') {
                    const char* const end = std::strchr(cursor + 1, *cursor);
                    if (end != nullptr) keys.push_back({std::string(cursor + 1, end), first});
                }
            }
            continue;
        }
        const std::string_view w = word;
        if (w == "code") break;
        if (w == "entry" || w == "display" || w == "search" || w == "table" || w == "tblitm") continue;
        keys.push_back({std::string(w), first});
    }
    return true;
}

}  // namespace

void tg_checkflush() {
    if (!tg_collecting) return;
    tg_collecting = false;
    std::stable_sort(tg_reports.begin(), tg_reports.end(), [](const tg_report& a, const tg_report& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    for (const tg_report& r : tg_reports) {
        const std::string& name = tg_checknames[r.file];
        if (r.kind == front_kind::warning) {
            front_warnat(name, r.line, r.message);
        } else {
            tg_checkfailed = true;
            front_reportat(name, r.line, r.kind, r.message);
        }
    }
    tg_reports.clear();
}

int tg_checkmain(const std::vector<std::string>& files, const std::vector<std::string>& pages) {
    tg_checks = true;
    tg_collecting = true;
    tg_checkfailed = false;
    tg_checknames = files;
    tg_checknames.insert(tg_checknames.end(), pages.begin(), pages.end());
    std::vector<tg_cfile> checked(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        tg_collectfile = i;
        tg_seen.clear();
        checked[i].path = files[i];
        front_setname(files[i]);
        if (tg_ishelpfile(files[i])) tg_checkhelp(checked[i]);
        else tg_checksource(checked[i]);
    }
    // Which given file a file word names, looked up once a word.
    std::unordered_map<std::string, std::size_t> which;
    const std::size_t none = files.size();
    const auto lookup = [&](const std::string& word) {
        const auto [at, fresh] = which.try_emplace(word, none);
        if (fresh)
            for (std::size_t j = 0; j < files.size(); ++j)
                if (tg_hnames(word, files[j])) {
                    at->second = j;
                    break;
                }
        return at->second;
    };
    for (std::size_t i = 0; i < checked.size(); ++i) {
        tg_collectfile = i;
        for (const tg_ctag& t : checked[i].tags) {
            const std::size_t j = lookup(t.file);
            if (j == none) {
                tg_say(t.line, front_kind::error,
                       "tag refers to file " + tg_q(t.file) + ", which is none of the given files");
            } else if (checked[j].read && checked[j].names.count(t.passage) == 0) {
                tg_say(t.line, front_kind::error,
                       "tag refers to passage " + tg_q(t.passage) + ", which " + files[j] + " does not have");
            }
        }
    }
    for (std::size_t k = 0; k < pages.size(); ++k) {
        tg_collectfile = files.size() + k;
        std::vector<tg_key> keys;
        std::string error;
        if (!tg_pagekeys(pages[k], keys, error)) {
            tg_say(0, front_kind::error, error);
            continue;
        }
        for (const tg_key& key : keys) {
            const bool found = std::any_of(checked.begin(), checked.end(),
                                           [&](const tg_cfile& f) { return f.names.count(key.key) != 0; });
            if (!found)
                tg_say(key.line, front_kind::warning,
                       "help key " + tg_q(key.key) + " names no passage of the given files");
        }
    }
    tg_checkflush();
    return tg_checkfailed || front_warnfailed() ? 1 : 0;
}
