// topicgen: the command line and the files, the line reader, the error
// report, and the reading pass that builds the passage list.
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
};

namespace {

[[noreturn]] void tg_usage() {
    for (const char* line : tg_usagetext) vid_putline(line);
    jmp_abort();
}

[[noreturn]] void tg_nomem() { tg_error("out of memory"); }

// A name or word that holds a blank is refused (only a quoted one can).
void tg_noblank(const char* text) {
    if (std::strchr(text, ' ') != nullptr) tg_error("file or passage name contains a blank");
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

constexpr front_opt tg_opts[] = {
    {"batch"},
    {"output-dir", 0, true},
    {"source-name", 0, true},
};

// --output-dir=DIR: the basename form writes DIR/NAME.hlp.
std::string tg_outdir;

void tg_banners() {
    if (!front_batch) front_banner(tg_banner);
}

bool tg_take(void*, const front_opt& o, const char* value) {
    if (std::strcmp(o.name, "batch") == 0) {
        front_batch = true;
        return true;
    }
    if (value[0] == '\0') return false;  // --source-name= names nothing
    (std::strcmp(o.name, "output-dir") == 0 ? tg_outdir : tg_srcname) = value;
    return true;
}

// The options before the names; an option error is reported as the usage
// error is (after the banner), with status 1.
std::vector<char*> tg_options(int argc, char** argv) {
    front_batch = false;
    tg_srcname.clear();
    tg_outdir.clear();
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
    front_head(front_kind::error, 0);
    front_say(message);
    if (reason != nullptr) {
        front_say(": ");
        front_say(reason);
    }
    front_endline();
    jmp_abort();
}

}  // namespace

int tg_main(int argc, char** argv) {
    tg_reset();
    std::vector<char*> args = tg_options(argc, argv);
    tg_banners();
    tg_open(static_cast<int>(args.size()) - 1, args.data());
    tg_read();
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
        iol_close(&tg_input);
        tg_fail("Error opening output file");
    }
}

void tg_error(const char* message) {
    iol_close(&tg_input);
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

bool tg_iscommand(const char* word, const char** cursor) {
    if (tg_line.empty() || tg_line[0] != '$') return false;
    char first[ips_defsize];
    const char* p = tg_line.c_str();
    if (ips_word(&p, first, sizeof first) != 0 || std::strcmp(first, word) != 0) return false;
    if (cursor != nullptr) *cursor = p;
    return true;
}

namespace {

// The tag marks of a text line, met in its text piece by piece: each pair
// becomes a tag of the passage, and the length of the line without its
// marks comes out. The line is checked whole before a failure to make a tag
// record is reported, so that a fault in the marks is reported first, with
// the line as it was read.
class tg_markscan {
public:
    tg_markscan(tg_passage& p, tg_page& page) : p_(p), page_(page) {}

    // The length of the line without marks (its trailing blanks are not
    // part of it); a fault in the marks, or no memory, is reported here.
    std::int64_t finish() {
        if (fault_ == nullptr && inside_) fault_ = "ending tag mark not found";
        if (fault_ != nullptr) tg_error(fault_);
        if (nomem_) tg_nomem();
        return out_;
    }

    // What tg_marksplit hands over.
    void text(const char*, std::size_t n) { out_ += static_cast<std::int64_t>(n); }
    void blanks(std::size_t n) { out_ += static_cast<std::int64_t>(n); }
    // A mark opens a tag, or closes the one open.
    void mark() {
        if (fault_ != nullptr) return;
        if (!inside_) {
            inside_ = true;
            start_ = out_;
            return;
        }
        inside_ = false;
        if (out_ == start_) {
            fault_ = "zero length tag";
            return;
        }
        if (nomem_) return;
        tg_tag* tag = mem_append(p_.tags);
        if (tag == nullptr) {
            nomem_ = true;
            return;
        }
        ++p_.tag_count;
        tag->row = static_cast<std::uint8_t>(page_.lines);
        tag->column = static_cast<std::uint32_t>(start_ + 1);
        tag->length = static_cast<std::uint32_t>(out_ - start_);
        tag->page = p_.page_count;
        if (page_.first_tag == 0) page_.first_tag = p_.tag_count;
        page_.last_tag = p_.tag_count;
    }

private:
    tg_passage& p_;
    tg_page& page_;
    std::int64_t out_ = 0;     // characters so far, the blanks held back not counted
    bool inside_ = false;      // an opening mark is waiting for its close
    std::int64_t start_ = 0;   // where the text of that tag starts
    const char* fault_ = nullptr;
    bool nomem_ = false;
};

// A $tag line: the first tag of the passage still waiting gets its words.
void tg_define(tg_passage& p, const char* cursor) {
    if (p.defined >= p.tag_count) tg_error("tag definition before position marked");
    tg_tag& tag = *p.tags[p.defined];
    if (ips_scan(&cursor, "w> w>", tag.file, tg_filesize, tag.passage, tg_namesize) != 0 ||
        tag.file[0] == '\0' || tag.passage[0] == '\0')
        tg_error("bad passage names in tag");
    tg_noblank(tag.file);
    tg_noblank(tag.passage);
    p.tag_words += static_cast<std::int64_t>(std::strlen(tag.file) + std::strlen(tag.passage));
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
        if (tg_getline() == 0) break;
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
        tg_markscan scan(p, *page);
        tg_linetext(scan);
        const std::int64_t len = scan.finish();
        page->bytes += len + 2;
        if (len > p.widest) p.widest = static_cast<std::uint32_t>(len);
    }
    if (page->lines > p.most_lines) p.most_lines = page->lines;
    if (p.defined < p.tag_count) tg_error("page contains tag marks without passage reference");
    return more;
}

}  // namespace

void tg_read() {
    while (tg_getline() != 0) {
        tg_passage* p = mem_append(tg_passages);
        if (p == nullptr) tg_nomem();
        if (tg_line.empty() || tg_line[0] != '$') tg_error("passage name must start with '$'");
        const char* cursor = tg_line.c_str() + 1;
        if (ips_word(&cursor, p->name, tg_namesize) != 0 || p->name[0] == '\0')
            tg_error("missing passage name");
        tg_noblank(p->name);
        p->name_len = static_cast<std::uint16_t>(std::strlen(p->name));
        tg_namesum += p->name_len;
        std::strcpy(tg_curname, p->name);
        if (str_skipbl(&cursor) == str_eol) {
            std::strcpy(p->title, p->name);
        } else {
            // A title longer than the record holds is cut.
            std::strncpy(p->title, cursor, tg_namesize - 1);
            p->title[tg_namesize - 1] = '\0';
        }
        p->title_len = static_cast<std::uint16_t>(std::strlen(p->title));
        while (tg_page_read(*p)) {
        }
    }
}
