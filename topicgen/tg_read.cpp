// topicgen: the command line and the files, the line reader, the error
// report, and the reading pass that builds the passage list.
#include <cstring>

#include "tg.h"

std::vector<std::unique_ptr<tg_passage>> tg_passages;
std::int64_t tg_namesum = 0;
std::string tg_line;
std::int16_t tg_lineno = 0;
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

namespace {

const char tg_notice[] = "Provided as is, without warranty of any kind.";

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
    tg_srcpos = 0;
    tg_curname[0] = '\0';
}

const jmp_resetter tg_resetter(tg_reset);

}  // namespace

int tg_main(int argc, char** argv) {
    tg_reset();
    vid_putline(tg_banner);
    vid_putline(tg_notice);
    tg_open(argc, argv);
    tg_read();
    const std::int64_t size = tg_layout();
    tg_write();
    tg_close(size);
    jmp_term();
    return 0;
}

void tg_open(int argc, char** argv) {
    if (argc == 3) {
        tg_inname = argv[1];
        tg_outname = argv[2];
    } else if (argc == 2) {
        tg_inname = std::string(argv[1]) + ".hsc";
        tg_outname = std::string(argv[1]) + ".hlp";
    } else {
        tg_usage();
    }
    iol_clear(&tg_input);
    if (iol_openr(&tg_input, tg_inname.c_str()) < 0) jmp_fatal("? Error opening input file");
    if (tg_outname.find(".hsc") != std::string::npos ||
        tg_outname.find(".HSC") != std::string::npos) {
        iol_close(&tg_input);
        jmp_fatal("? Cannot create \".HSC\" extension");
    }
    // The help source itself (the same name, or a link to it) is refused.
    out_input(tg_input.handle);
    tg_output = out_create(tg_outname.c_str());
    if (tg_output < 0) {
        iol_close(&tg_input);
        jmp_fatal("? Error opening output file");
    }
}

std::int32_t tg_getline() {
    const std::int32_t n = iol_getlinechk(&tg_input, tg_line);
    tg_lineno = static_cast<std::int16_t>(tg_lineno + 1);
    if (n == iol_nomem) tg_nomem();
    if (n < 0) tg_error("error reading input file");
    tg_srcpos += n;
    // Bit 7 goes before the line end is looked for, so 0x8D ends a line as
    // a CR does. A line of plain ASCII (the common case) only needs its end
    // found.
    const std::size_t size = tg_line.size();
    unsigned high = 0;
    for (const char c : tg_line) high |= static_cast<unsigned char>(c);
    std::size_t end = 0;
    if ((high & 0x80) == 0) {
        end = size;
        for (const char stop : {'\r', '\n', '\0'}) {
            const void* at = std::memchr(tg_line.data(), stop, end);
            if (at != nullptr) end = static_cast<std::size_t>(static_cast<const char*>(at) - tg_line.data());
        }
    } else {
        for (; end < size; ++end) {
            const char c = static_cast<char>(tg_line[end] & 0x7F);
            if (c == '\r' || c == '\n' || c == '\0') break;
            tg_line[end] = c;
        }
    }
    while (end > 0 && tg_line[end - 1] == ' ') --end;
    tg_line.resize(end);
    return n;
}

void tg_error(const char* message) {
    iol_close(&tg_input);
    vid_puts("? ");
    vid_putc(static_cast<std::uint8_t>(message[0] >= 'a' && message[0] <= 'z' ? message[0] - 'a' + 'A'
                                                                            : message[0]));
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
    jmp_fatal("? Error writing output file");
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

// The tag marks of a text line: each pair becomes a tag of the passage, and
// the marks leave the line. The line is checked whole before it changes, so
// that a report shows it as it was read.
void tg_marks(tg_passage& p, tg_page& page) {
    if (tg_line.find(tg_tagmark) == std::string::npos) return;
    const std::size_t n = tg_line.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (tg_line[i] != tg_tagmark) continue;
        const std::size_t close = tg_line.find(tg_tagmark, i + 1);
        if (close == std::string::npos) tg_error("ending tag mark not found");
        if (close == i + 1) tg_error("zero length tag");
        i = close;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (tg_line[i] != tg_tagmark) {
            tg_line[out++] = tg_line[i];
            continue;
        }
        const std::size_t close = tg_line.find(tg_tagmark, i + 1);
        tg_tag* tag = jmp_append(p.tags);
        if (tag == nullptr) tg_nomem();
        ++p.tag_count;
        tag->row = static_cast<std::uint8_t>(page.lines);
        tag->column = static_cast<std::uint32_t>(out + 1);
        tag->length = static_cast<std::uint32_t>(close - i - 1);
        tag->page = p.page_count;
        if (page.first_tag == 0) page.first_tag = p.tag_count;
        page.last_tag = p.tag_count;
        for (std::size_t k = i + 1; k < close; ++k) tg_line[out++] = tg_line[k];
        i = close;
    }
    tg_line.resize(out);
}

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
    tg_page* page = jmp_append(p.pages);
    if (page == nullptr) tg_nomem();
    page->source = tg_srcpos;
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
        tg_marks(p, *page);
        const std::size_t len = tg_line.size();
        page->bytes += static_cast<std::int64_t>(len) + 2;
        if (len > p.widest) p.widest = static_cast<std::uint32_t>(len);
    }
    if (page->lines > p.most_lines) p.most_lines = page->lines;
    if (p.defined < p.tag_count) tg_error("page contains tag marks without passage reference");
    return more;
}

}  // namespace

void tg_read() {
    while (tg_getline() != 0) {
        tg_passage* p = jmp_append(tg_passages);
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
