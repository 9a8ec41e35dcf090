// topicgen: the command line and the files, the error report, and the
// reading pass that builds the passage list (the line reader it reads with
// is tg_line.cpp; the runs of --check and --html are tg_check.cpp and
// tg_html.cpp).
#include <cstring>
#include <span>
#include <strings.h>

#include "plat.h"
#include "tg.h"
#include "state.h"
#include "mem.h"
#include "front.h"

std::vector<std::unique_ptr<tg_passage>> tg_passages;
std::int64_t tg_namesum = 0;
std::string tg_line;
std::int16_t tg_lineno = 0;
std::int32_t tg_srcline = 0;
std::string tg_srcname;
std::int64_t tg_srcpos = 0;
char tg_curname[tg_namesize] = "";
std::string tg_inname;
std::string tg_outname;
iol_file tg_input;
int tg_output = -1;

const char tg_banner[] = "TOPICGEN V1.1(102) - Convert help files to internal format";
const char* const tg_usagetext[6] = {
    "",
    "Usage: topicgen <infile> <outfile>",
    "   or: topicgen <basename>",
    "",
    "The second usage adds an input extension of .HSC",
    "and an output extension of .HLP.",
};

const char* const tg_optionhelp[tg_noptionhelp] = {
    "  --batch              no banner, no summary, reports as FILE:LINE: error: MESSAGE",
    "  --output-dir=DIR     write the help file into DIR (topicgen <basename> only)",
    "  --source-name=FILE   the help source's name to show in reports",
    front_warnhelp[0],
    front_warnhelp[1],
    front_warnhelp[2],
    "  --check              check the help sources and help files FILE... and",
    "                       the tags between them; no help file is written",
    "  --pages=FILE.p       with --check: warn for help keys with no passage",
    "  --html=DIR           one HTML page per help file FILE.hlp... into DIR",
};

namespace {

[[noreturn]] void tg_usage() {
    for (const char* line : tg_usagetext) vid_putline(line);
    jmp_abort();
}

[[noreturn]] void tg_nomem() { tg_error("out of memory"); }

// A name or word that holds a blank is refused (only a quoted one can).
void tg_noblank(const char* text, std::size_t n) {
    if (std::memchr(text, ' ', n) != nullptr) tg_error("file or passage name contains a blank");
}

// The length of a word of a $tag line, refused when it holds a blank. The
// words are short: one pass looks for both, without a library call each.
std::size_t tg_wordlen(const char* word) {
    std::size_t n = 0;
    bool blank = false;
    for (; word[n] != '\0'; ++n) blank |= word[n] == ' ';
    if (blank) tg_error("file or passage name contains a blank");
    return n;
}

void tg_reset() {
    tg_passages.clear();
    tg_namesum = 0;
    std::string().swap(tg_line);  // every run grows its own line buffer
    tg_lineno = 0;
    tg_srcline = 0;
    tg_srcpos = 0;
    tg_curname[0] = '\0';
}

const state_resetter tg_resetter(tg_reset);

const front_opt tg_opts[] = {
    {"batch"},
    {"output-dir", 0, true},
    {"source-name", 0, true},
    front_warnopts[0],
    front_warnopts[1],
    front_warnopts[2],
    {"check"},
    {"pages", 0, true},
    {"html", 0, true},
};

// --output-dir=DIR: the basename form writes DIR/NAME.hlp.
std::string tg_outdir;

// What the command line asks for besides a conversion.
bool tg_checkrun = false;
std::vector<std::string> tg_pagefiles;
std::string tg_htmldir;

void tg_banners() {
    if (!front_batch) front_banner(tg_banner);
}

bool tg_take(void*, const front_opt& o, const char* value) {
    if (std::strcmp(o.name, "batch") == 0) {
        front_batch = true;
        return true;
    }
    if (std::strcmp(o.name, "check") == 0) {
        tg_checkrun = true;
        return true;
    }
    if (front_warntake(o)) return true;
    if (value[0] == '\0') return false;  // a value that names nothing
    if (std::strcmp(o.name, "pages") == 0) tg_pagefiles.emplace_back(value);
    else if (std::strcmp(o.name, "html") == 0) tg_htmldir = value;
    else if (std::strcmp(o.name, "output-dir") == 0) tg_outdir = value;
    else tg_srcname = value;
    return true;
}

// The options before the names; an option error is reported as the usage
// error is (after the banner), with status 1.
std::vector<char*> tg_options(int argc, char** argv) {
    front_batch = false;
    tg_srcname.clear();
    tg_outdir.clear();
    tg_checkrun = false;
    tg_pagefiles.clear();
    tg_htmldir.clear();
    const front_optresult r = front_options(argc, argv, tg_opts, tg_take, nullptr);
    if (r.first < 0) {
        tg_banners();
        front_optfail(r);
    }
    return front_positional(argc, argv, r.first);
}

// A report made before any line is read: "? " and the message, or under
// --batch "FILE: error: " and the message (with the system's reason when
// one is given); exit status 1.
[[noreturn]] void tg_fail(const char* message, const char* reason = nullptr) {
    if (!front_batch) jmp_fatal((std::string("? ") + message).c_str());
    front_reportwhy(message, reason);
    jmp_abort();
}

}  // namespace

// The runs over several files: --check and --html. They show no banner
// and report in the line form; without a file, the usage text.
int tg_filesrun(const std::vector<char*>& args) {
    front_batch = true;
    std::vector<std::string> files(args.begin() + 1, args.end() - 1);
    const char* conflict = tg_checkrun && !tg_htmldir.empty()    ? "--check and --html are run apart"
                           : !tg_checkrun && !tg_pagefiles.empty() ? "--pages needs --check"
                                                                   : nullptr;
    if (conflict != nullptr) {
        front_report(front_kind::error, 0, conflict);
        jmp_abort();
    }
    if (files.empty()) tg_usage();
    const int status = tg_checkrun ? tg_checkmain(files, tg_pagefiles) : tg_htmlmain(tg_htmldir, files);
    if (status != 0) jmp_abort();
    jmp_term();
    return 0;
}

int tg_main(int argc, char** argv) {
    tg_reset();
    std::vector<char*> args = tg_options(argc, argv);
    if (tg_checkrun || !tg_htmldir.empty() || !tg_pagefiles.empty()) {
        front_setname("topicgen");
        return tg_filesrun(args);
    }
    tg_banners();
    tg_open(static_cast<int>(args.size()) - 1, args.data());
    tg_checks = front_warnshown() || front_warnerrors();
    tg_checkstart();
    tg_read();
    tg_checkown();
    if (front_warnfailed()) {
        iol_close(&tg_input);
        jmp_abort();
    }
    const std::int64_t size = tg_layout();
    tg_write();
    tg_close(size);
    jmp_term();
    return 0;
}

void tg_open(int argc, char** argv) {
    if (argc == 3) {
        if (!tg_outdir.empty()) front_optfail({-1, "option '--output-dir' goes with topicgen <basename> only"});
        tg_inname = argv[1];
        tg_outname = argv[2];
    } else if (argc == 2) {
        // A basename typed with its extension ("help.hsc", as completion
        // gives it) is taken without it, unless help.hsc.hsc exists.
        const std::string base = front_basename(argv[1], ".hsc");
        tg_inname = base + ".hsc";
        tg_outname = base + ".hlp";
        if (!tg_outdir.empty())
            tg_outname = tg_outdir + (tg_outdir.back() == '/' ? "" : "/") + base.substr(base.rfind('/') + 1) + ".hlp";
    } else {
        tg_usage();
    }
    front_setname(tg_inname, tg_srcname);
    iol_clear(&tg_input);
    tg_linereset();
    if (iol_openr(&tg_input, tg_inname.c_str()) < 0) tg_fail("Error opening input file", plat_errtext());
    if (tg_outname.find(".hsc") != std::string::npos ||
        tg_outname.find(".HSC") != std::string::npos) {
        iol_close(&tg_input);
        tg_fail("Cannot create \".HSC\" extension");
    }
    // The help source itself (the same name, or a link to it) is refused.
    out_input(tg_input.handle);
    tg_output = out_create(tg_outname.c_str());
    if (tg_output < 0) {
        const char* reason = plat_errtext();
        iol_close(&tg_input);
        tg_fail("Error opening output file", reason);
    }
}

void tg_readsource(const std::string& path) {
    tg_reset();
    tg_inname = path;
    iol_clear(&tg_input);
    tg_linereset();
    if (iol_openr(&tg_input, tg_inname.c_str()) < 0) {
        tg_checkflush();
        tg_fail("Error opening input file", plat_errtext());
    }
    tg_read();
    iol_close(&tg_input);
}

void tg_error(const char* message) {
    iol_close(&tg_input);
    tg_checkflush();
    const auto first = static_cast<std::uint8_t>(message[0] >= 'a' && message[0] <= 'z' ? message[0] - 'a' + 'A'
                                                                                      : message[0]);
    if (front_batch) {
        front_head(front_kind::error, tg_srcline);
        const char upper = static_cast<char>(first);
        front_say(std::string_view(&upper, 1));
        front_say(message + 1);
        front_endline();
        if (tg_srcline != 0) {
            front_say("  \"");
            front_sayglyphs(tg_line.data(), tg_line.size());
            front_say("\"");
            front_endline();
        }
        jmp_abort();
    }
    vid_puts("? ");
    vid_putc(first);
    vid_puts(message + 1);
    vid_nl();
    vid_puts("  in line ");
    vid_putnum(tg_lineno);
    vid_puts(", passage \"");
    vid_puts(tg_curname);
    vid_puts("\":");
    vid_nl();
    vid_puts("  \"");
    vid_puts(tg_line.c_str());
    vid_puts("\"");
    vid_nl();
    jmp_abort();
}

void tg_writefail() {
    iol_close(&tg_input);
    tg_fail("Error writing output file");
}

bool tg_iscommand(std::string_view word, const char** cursor) {
    // The line's first word as the word reader takes it: the line begins
    // with '$' (no blank, no quote), so the word runs to the first byte of
    // 32 or less.
    const std::size_t n = word.size();
    if (tg_line.size() < n || tg_line.compare(0, n, word) != 0) return false;
    if (tg_line.size() > n && static_cast<unsigned char>(tg_line[n]) > 0x20) return false;
    if (cursor != nullptr) *cursor = tg_line.c_str() + n;
    return true;
}

namespace {

// The tag marks of a text line: each pair becomes a tag of the passage,
// and the length of the line without its marks comes out. The line is
// checked whole before a failure to make a tag record is reported, so that
// a fault in the marks is reported first, with the line as it was read.
class tg_marks {
public:
    tg_marks(tg_passage& p, tg_page& page) : p_(p), page_(page) {}

    // A mark after out characters of the line: it opens a tag, or closes
    // the one open.
    void mark(std::int64_t out) {
        if (fault_ != nullptr) return;
        if (!inside_) {
            inside_ = true;
            start_ = out;
            return;
        }
        inside_ = false;
        if (out == start_) {
            fault_ = "zero length tag";
            return;
        }
        if (nomem_) return;
        if (!tg_room(p_.tags, 1)) {
            nomem_ = true;
            return;
        }
        ++p_.tag_count;
        tg_tag& tag = p_.tags.emplace_back();
        tag.row = static_cast<std::uint8_t>(page_.lines);
        tag.column = static_cast<std::uint32_t>(start_ + 1);
        tag.length = static_cast<std::uint32_t>(out - start_);
        if (page_.first_tag == 0) page_.first_tag = p_.tag_count;
        page_.last_tag = p_.tag_count;
    }

    // The line has ended after out characters.
    std::int64_t end(std::int64_t out) {
        if (fault_ == nullptr && inside_) fault_ = "ending tag mark not found";
        if (fault_ != nullptr) tg_error(fault_);
        if (nomem_) tg_nomem();
        return out;
    }

private:
    tg_passage& p_;
    tg_page& page_;
    bool inside_ = false;      // an opening mark is waiting for its close
    std::int64_t start_ = 0;   // where the text of that tag starts
    const char* fault_ = nullptr;
    bool nomem_ = false;
};

std::int64_t tg_markscan(tg_passage& p, tg_page& page) {
    tg_marks marks(p, page);
    std::int64_t out = 0;  // characters so far, blanks held back not counted
    if (std::span<const std::uint16_t> at; tg_linewhole(&at)) {
        // The trailing blanks are gone already: every character but the
        // marks counts, and the i-th mark has i marks before it.
        for (std::size_t i = 0; i < at.size(); ++i) marks.mark(static_cast<std::int64_t>(at[i] - i));
        return marks.end(static_cast<std::int64_t>(tg_line.size() - at.size()));
    }
    tg_linerun line;
    tg_run run{};
    while (tg_nextrun(line, run)) {
        if (run.kind == tg_runkind::mark) marks.mark(out);
        else out += static_cast<std::int64_t>(run.n);
    }
    return marks.end(out);
}

// A $tag line: the first tag of the passage still waiting gets its words.
void tg_define(tg_passage& p, const char* cursor) {
    if (p.defined >= p.tag_count) tg_error("tag definition before position marked");
    tg_tag& tag = p.tags[p.defined];
    char file[tg_filesize];
    char passage[tg_namesize];
    if (ips_word(&cursor, file, tg_filesize) != 0 || ips_word(&cursor, passage, tg_namesize) != 0 ||
        file[0] == '\0' || passage[0] == '\0')
        tg_error("bad passage names in tag");
    const std::size_t flen = tg_wordlen(file);
    const std::size_t plen = tg_wordlen(passage);
    if (!tg_room(p.tag_words, flen + plen)) tg_nomem();
    p.tag_words.append(file, flen);
    p.tag_words.append(passage, plen);
    tag.file_len = static_cast<std::uint8_t>(flen);
    tag.passage_len = static_cast<std::uint8_t>(plen);
    tag.line = tg_srcline;
    ++p.defined;
}

// One page of the passage; false when it was the passage's last.
bool tg_page_read(tg_passage& p) {
    tg_endline();  // the page starts after the whole line that opens it
    tg_page* page = mem_append(p.pages);
    if (page == nullptr) tg_nomem();
    page->source = tg_srcpos;
    page->line = tg_srcline;
    ++p.page_count;
    bool more = false;
    for (;;) {
        if (!tg_getline()) break;
        if (tg_line[0] == '$') {
            const char* rest = nullptr;
            if (tg_iscommand("$page")) {
                more = true;
                break;
            }
            if (tg_iscommand("$end")) break;
            if (tg_iscommand("$tag", &rest)) {
                tg_define(p, rest);
                continue;
            }
        }
        ++page->lines;
        if (page->lines > tg_maxlines) tg_error("page is more than 21 lines long");
        const std::int64_t len = tg_markscan(p, *page);
        page->bytes += len + 2;
        if (len > p.widest) p.widest = static_cast<std::uint32_t>(len);
        if (len > tg_screenwidth) tg_warnwide(tg_srcline, len);
    }
    if (page->lines > p.most_lines) p.most_lines = page->lines;
    if (p.defined < p.tag_count) tg_error("page contains tag marks without passage reference");
    return more;
}

}  // namespace

void tg_read() {
    while (tg_getline()) {
        tg_passage* p = mem_append(tg_passages);
        if (p == nullptr) tg_nomem();
        if (tg_line.empty() || tg_line[0] != '$') tg_error("passage name must start with '$'");
        const char* cursor = tg_line.c_str() + 1;
        if (ips_word(&cursor, p->name, tg_namesize) != 0 || p->name[0] == '\0')
            tg_error("missing passage name");
        p->name_len = static_cast<std::uint16_t>(std::strlen(p->name));
        tg_noblank(p->name, p->name_len);
        p->line = tg_srcline;
        tg_namesum += p->name_len;
        std::strcpy(tg_curname, p->name);
        if (str_skipbl(&cursor) == str_eol) {
            std::strcpy(p->title, p->name);
        } else {
            // A title longer than the record holds is cut.
            std::strncpy(p->title, cursor, tg_namesize - 1);
            p->title[tg_namesize - 1] = '\0';
            if (std::strlen(cursor) > tg_namesize - 1) tg_warncut(tg_srcline);
        }
        p->title_len = static_cast<std::uint16_t>(std::strlen(p->title));
        tg_warntwice(*p);
        while (tg_page_read(*p)) {
        }
        // What the last page left of the room the tags grew into.
        mem_try_uncounted([&] {
            p->tags.shrink_to_fit();
            p->tag_words.shrink_to_fit();
        });
    }
}
