// topicgen run in-process: running out of memory at every allocation, a
// failed write at every write, and help files whose counts and offsets
// outgrow the digits of their fields, read back and checked offset by offset.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "plat_test.h"
#include "test_files.h"
#include "tg.h"
#include "front.h"

namespace {

namespace fs = std::filesystem;
using test_support::read_file;
using test_support::scratch_dir;
using test_support::write_file;
using testing::ExitedWithCode;

const std::string banner =
    "TOPICGEN V1.1(102) - Convert help files to internal format\n"
    "Provided as is, without warranty of any kind.\n";

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// A text as a regular expression that matches only itself.
std::string literal(const std::string& text) {
    std::string r = "^";
    for (const char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) r += '\\';
        r += c;
    }
    return r;
}

class topicgen_run : public testing::Test {
protected:
    scratch_dir scratch{"topicgen_test"};
    fs::path dir = scratch.path();
    std::string src = (dir / "h.hsc").string();
    std::string hlp = (dir / "h.hlp").string();

    void SetUp() override { plat_test_reset(); }

    void source(const std::string& text) { write_file(dir / "h.hsc", text); }
    // The passes one by one, with the source replaced by now before the
    // writing pass.
    void passes_around(const std::string& now) {
        std::vector<std::string> words = {"topicgen", src, hlp};
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        jmp_init();
        tg_open(3, argv.data());
        tg_read();
        tg_layout();
        write_file(dir / "h.hsc", now);
        tg_write();
        std::exit(0);
    }

    int run() { return run_with({src, hlp}); }
    // The tool with these words after its name.
    int run_with(std::vector<std::string> words) {
        words.insert(words.begin(), "topicgen");
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        jmp_init();
        return tg_main(static_cast<int>(words.size()), argv.data());
    }

    // The help file made from this source by a run that must succeed (in a
    // child of its own).
    std::string converted(const std::string& text) {
        source(text);
        fs::remove(hlp);
        EXPECT_EXIT(
            {
                plat_test_reset();
                std::exit(run());
            },
            ExitedWithCode(0), "");
        return read_file(hlp);
    }
};

const char mark = '\x01';

// Two passages with pages, tags and a line longer than any buffer before it.
std::string small_source() {
    std::string s = "$one First passage\n";
    s += std::string("See ") + mark + "two" + mark + " and " + mark + "more" + mark + ".\n";
    s += "$tag h two\n$tag h more\n$page\n";
    s += std::string(300, 'w') + "\n$end\n$two\nSecond " + mark + "x" + mark + "\n$tag f p\n";
    return s;
}

// Each allocation that can fail, failed in turn: the out-of-memory report
// with its two position lines, status 1, and no help file.
TEST_F(topicgen_run, out_of_memory_at_every_allocation) {
    source(small_source());
    ASSERT_EQ(run(), 0);
    const int calls = plat_test_alloc_calls();
    ASSERT_GT(calls, 8);  // passages, pages, tags and the line buffer ask for memory
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        fs::remove(hlp);
        EXPECT_EXIT(
            {
                plat_test_reset();
                plat_test_transcript_at_exit();
                plat_test_fail_alloc(n);
                run();
            },
            ExitedWithCode(1),
            literal(banner) + "\\? Out of memory\n  in line [0-9]+, passage \"[a-z]*\":\n  \"[^\n]*\"\n$");
        EXPECT_EQ(entries(dir), std::set<std::string>{"h.hsc"});
    }
}

// The first record of the run, and the line buffer growing for a long line,
// report where they happened.
TEST_F(topicgen_run, out_of_memory_reports_the_line) {
    source("$" + std::string(40, 'a') + "\n");
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            plat_test_fail_alloc(1);  // the line buffer for the 41-byte line
            run();
        },
        ExitedWithCode(1),
        testing::Eq(banner + "? Out of memory\n  in line 1, passage \"\":\n  \"\"\n"));
    source("$a\n");
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            plat_test_fail_alloc(1);  // the passage record
            run();
        },
        ExitedWithCode(1),
        testing::Eq(banner + "? Out of memory\n  in line 1, passage \"\":\n  \"$a\"\n"));
}

// Every write of the help file, failed in turn (the last one is the flush in
// the close): "? Error writing output file", status 1, no help file.
TEST_F(topicgen_run, failed_write_at_every_write) {
    std::string s = small_source() + "$end\n";
    for (int i = 0; i < 400; ++i) s += "$p" + std::to_string(i) + "\n" + std::string(1000, 'z') + "\n$end\n";
    source(s);
    ASSERT_EQ(run(), 0);
    const int writes = plat_test_write_calls();
    ASSERT_GT(writes, 3);  // several blocks of the help file
    for (int n = 1; n <= writes; ++n) {
        SCOPED_TRACE("write " + std::to_string(n));
        fs::remove(hlp);
        EXPECT_EXIT(
            {
                plat_test_reset();
                plat_test_transcript_at_exit();
                plat_test_fail_write(n);
                run();
            },
            ExitedWithCode(1), testing::Eq(banner + "? Error writing output file\n"));
        EXPECT_EQ(entries(dir), std::set<std::string>{"h.hsc"});
    }
}

// A source that changes between the reading and the writing pass no longer
// holds the text the offsets were computed from: shorter, or with a line of
// another length, the run fails instead of writing a help file whose offsets
// are wrong. The report counts the lines of all passes; under --batch it
// names the line of the source where the text was looked for.
TEST_F(topicgen_run, a_source_changed_between_the_passes_is_an_error) {
    struct change {
        const char* name;
        std::string now;
        std::string report;
        std::string batch;  // after the source's name
    };
    const std::string before = "$a Title\nfirst line\nsecond line\n$page\nthird line\n";
    const std::vector<change> changes = {
        // Lines 1-7 are the reading pass (with its two ends of the source).
        {"cut short", "$a Title\nfirst line\n",
         "? Error reading input file\n  in line 9, passage \"a\":\n  \"\"\n",
         ":3: error: Error reading input file\n  \"\"\n"},
        {"a line longer", "$a Title\nfirst line, longer\nsecond line\n$page\nthird line\n",
         "? Error reading input file\n  in line 9, passage \"a\":\n  \"second line\"\n",
         ":3: error: Error reading input file\n  \"second line\"\n"},
    };
    for (const change& c : changes) {
        for (const bool batch : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (batch ? ", --batch" : ""));
            source(before);
            EXPECT_EXIT(
                {
                    plat_test_reset();
                    plat_test_transcript_at_exit();
                    front_batch = batch;
                    passes_around(c.now);
                },
                ExitedWithCode(1), testing::Eq(batch ? src + c.batch : c.report));
            EXPECT_EQ(entries(dir), std::set<std::string>{"h.hsc"});
        }
    }
}

// ---- large help files --------------------------------------------------------

// The expected text of every page of a generated source.
struct page_text {
    std::vector<std::string> lines;
};
struct passage_text {
    std::string name;
    std::vector<page_text> pages;
    int tags = 0;
};

// Many passages, one of more than a hundred pages with a tag on each, lines
// wider than 99 characters and tags beyond column 99, and enough text to
// take the offsets past 1,000,000.
std::string big_source(std::vector<passage_text>& model) {
    std::string s;
    for (int p = 0; p < 130; ++p) {
        passage_text pt;
        pt.name = "passage" + std::to_string(p);
        s += "$" + pt.name + " Title of passage " + std::to_string(p) + "\n";
        const int pages = p == 7 ? 140 : 3;
        for (int g = 0; g < pages; ++g) {
            if (g > 0) s += "$page\n";
            page_text page;
            const int lines = p == 7 ? 2 : (g == 1 ? 0 : 21);
            for (int l = 0; l < lines; ++l) {
                std::string text = pt.name + " page " + std::to_string(g + 1) + " line " +
                                   std::to_string(l + 1) + " " + std::string(200, 'x');
                if (p == 7 && l == 1) {
                    s += text + mark + "tag" + std::to_string(g) + mark + "\n";
                    s += "$tag file" + std::to_string(g) + " target" + std::to_string(g) + "\n";
                    text += "tag" + std::to_string(g);
                    ++pt.tags;
                } else {
                    s += text + "\n";
                }
                page.lines.push_back(text);
            }
            pt.pages.push_back(page);
        }
        s += "$end\n";
        model.push_back(pt);
    }
    return s;
}

std::vector<std::string> split_lines(const std::string& file, std::size_t from, std::size_t n) {
    std::vector<std::string> out;
    std::size_t at = from;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t end = file.find("\r\n", at);
        if (end == std::string::npos) break;
        out.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

TEST_F(topicgen_run, offsets_stay_right_past_every_field_width) {
    std::vector<passage_text> model;
    source(big_source(model));
    ASSERT_EQ(run(), 0);
    const std::string file = read_file(hlp);
    ASSERT_GT(file.size(), 1000000u);
    EXPECT_NE(plat_test_transcript().find("Total of " + std::to_string(file.size()) +
                                          " bytes in 130 passages."),
              std::string::npos);

    // The index: one line per passage, then "$".
    const std::vector<std::string> index = split_lines(file, 0, model.size() + 1);
    ASSERT_EQ(index.size(), model.size() + 1);
    EXPECT_EQ(index.back(), "$");
    bool wide_offset = false;
    for (std::size_t i = 0; i < model.size(); ++i) {
        const passage_text& pt = model[i];
        SCOPED_TRACE(pt.name);
        ASSERT_EQ(index[i].rfind(pt.name + " ", 0), 0u);
        const std::string digits = index[i].substr(pt.name.size() + 1);
        EXPECT_GE(digits.size(), 6u);
        wide_offset = wide_offset || digits.size() > 6;
        const std::size_t at = std::stoul(digits);

        // The header line the index points at, its page lines and tag lines.
        const std::vector<std::string> head =
            split_lines(file, at, 1 + pt.pages.size() + static_cast<std::size_t>(pt.tags));
        ASSERT_EQ(head.size(), 1 + pt.pages.size() + static_cast<std::size_t>(pt.tags));
        ASSERT_EQ(head[0].rfind("$" + pt.name + " ", 0), 0u) << head[0];
        int pages = 0, tags = 0;
        ASSERT_EQ(std::sscanf(head[0].c_str() + pt.name.size() + 2, "%d %d", &pages, &tags), 2);
        EXPECT_EQ(pages, static_cast<int>(pt.pages.size()));
        EXPECT_EQ(tags, pt.tags);
        for (std::size_t g = 0; g < pt.pages.size(); ++g) {
            long offset = 0;
            int lines = 0, first = 0, last = 0;
            ASSERT_EQ(std::sscanf(head[1 + g].c_str(), "%ld %d %d %d", &offset, &lines, &first, &last), 4);
            const page_text& page = pt.pages[g];
            EXPECT_EQ(lines, static_cast<int>(page.lines.size()));
            EXPECT_EQ(split_lines(file, static_cast<std::size_t>(offset), page.lines.size()), page.lines)
                << "page " << g + 1;
            if (pt.tags > 0) {
                EXPECT_EQ(first, static_cast<int>(g) + 1);
                EXPECT_EQ(last, static_cast<int>(g) + 1);
            }
        }
        for (int t = 0; t < pt.tags; ++t) {
            const std::string tag = std::to_string(t);
            // Row 2, the column behind the line's text, page t + 1.
            const std::string& line = pt.pages[static_cast<std::size_t>(t)].lines[1];
            const std::size_t length = 3 + tag.size();
            char want[128];
            std::snprintf(want, sizeof want, "02 %02zu %02zu %02d file%s target%s",
                          line.size() - length + 1, length, t + 1, tag.c_str(), tag.c_str());
            EXPECT_EQ(head[1 + pt.pages.size() + static_cast<std::size_t>(t)], want);
        }
    }
    EXPECT_TRUE(wide_offset);
}

// ---- lines of any length -------------------------------------------------------

// The help file of a source that is one passage "a" with one page of one
// text line, whose text (marks removed) and tags (column, length) are given.
std::string one_line_help(const std::string& text, const std::vector<std::pair<std::size_t, std::size_t>>& tags) {
    auto num = [](std::size_t v, int width) {
        char b[32];
        std::snprintf(b, sizeof b, "%0*zu", width, v);
        return std::string(b);
    };
    const std::size_t n = tags.size();
    std::string head = "$a " + num(1, 2) + " " + num(n, 2) + " 01 " + num(text.size(), 2) + " a\r\n";
    std::string tagl;
    for (const auto& [col, len] : tags) tagl += "01 " + num(col, 2) + " " + num(len, 2) + " 01 f w\r\n";
    const std::size_t at = 13;  // "a 000013\r\n$\r\n"
    const std::size_t page = at + head.size() + 17 + tagl.size();
    const std::string first = n == 0 ? "00" : "01", last = n == 0 ? "00" : num(n, 2);
    return "a " + num(at, 6) + "\r\n$\r\n" + head + num(page, 6) + " 01 " + first + " " + last + "\r\n" +
           tagl + text + "\r\n";
}

// Lines far longer than the line buffer keeps, with their marks, blanks and
// line ends where the pieces they are read in meet: the help file holds the
// whole text, as for any short line.
TEST_F(topicgen_run, a_line_longer_than_the_buffer_is_taken_whole) {
    const std::size_t keep = tg_keep;
    const std::string x(keep - 3, 'x');
    struct line_case {
        const char* name;
        std::string line;  // as written in the source, line feed excluded
        std::string text;  // the text of the help file
        std::vector<std::pair<std::size_t, std::size_t>> tags;
    };
    const std::vector<line_case> cases = {
        {"a tag across the end of the buffer", x + "\x01tagged\x01 y", x + "tagged y", {{keep - 2, 6}}},
        {"a tag starting past it", x + "abcd\x01t\x01", x + "abcdt", {{keep + 2, 1}}},
        {"blanks across it, then text", x + "      z", x + "      z", {}},
        {"trailing blanks across it", x + "        ", x, {}},
        {"blanks before a closing mark past it", x + "\x01" "a     \x01   ", x + "a     ", {{keep - 2, 6}}},
        {"bit 7 and a carriage return past it", x + "ab\xe9\xe8" + "c\r rest", x + "abihc", {}},
        {"a NUL ends the text past it", x + std::string(10, 'q') + '\0' + "hidden\x01", x + std::string(10, 'q'), {}},
        {"a line of a megabyte", std::string(1 << 20, 'm') + "\x01" + "end\x01", std::string(1 << 20, 'm') + "end",
         {{(1u << 20) + 1, 3}}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string src_text = "$a\n" + c.line + "\n";
        for (std::size_t i = 0; i < c.tags.size(); ++i) src_text += "$tag f w\n";
        EXPECT_EQ(converted(src_text), one_line_help(c.text, c.tags));
    }
}

// Short lines of every shape, each read in one step: their line ends, the
// bytes that end or change their text, the blanks around their marks, and
// the $tag lines after them (read over by the writing pass).
TEST_F(topicgen_run, short_lines_of_every_shape) {
    struct line_case {
        const char* name;
        std::string line;  // as written in the source, with its line end
        std::string text;  // the text of the help file
        std::vector<std::pair<std::size_t, std::size_t>> tags;
        std::string tagline = "$tag f w\n";
    };
    const std::vector<line_case> cases = {
        {"CR LF", "See \x01" "a\x01 x\r\n", "See a x", {{5, 1}}, "$tag f w\r\n"},
        {"a CR ends the text, the rest of the line is passed over", "text\rrest \x01\n", "text", {}},
        {"trailing blanks before CR LF", "abc   \r\n", "abc", {}},
        {"blanks before a closing mark stay", "\x01" "a  \x01  \n", "a  ", {{1, 3}}, "$tag f w  \r\n"},
        {"a NUL ends the text", std::string("ab\0\x01" "c\n", 6), "ab", {}},
        {"byte 138 ends the line", "ab\x01" "c\x01\x8a", "abc", {{3, 1}}},
        {"bit 7 cleared", "\xe9t\xe1\n", "ita", {}},
        {"a byte that clears to a mark is one", "x\x81y\x81 z\n", "xy z", {{2, 1}}},
        {"a $tag line with bit 7 in its word", "\x01t\x01\n", "t", {{1, 1}}, "\xa4tag f w\n"},
        {"a $tag line ended by CR alone", "\x01t\x01\n", "t", {{1, 1}}, "$tag f w\r\x01junk\n"},
        {"marks side by side", "\x01" "a\x01\x01" "b\x01\n", "ab", {{1, 1}, {2, 1}}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string src_text = "$a\n" + c.line;
        for (std::size_t i = 0; i < c.tags.size(); ++i) src_text += c.tagline;
        EXPECT_EQ(converted(src_text), one_line_help(c.text, c.tags));
    }
}

// A source saved with CR LF line ends (as on the PC), with blanks after its
// lines, gives the help file of the same source with LF ends: its lines meet
// the ends of the blocks the source is read in at other places.
TEST_F(topicgen_run, cr_lf_line_ends_give_the_same_help_file) {
    auto make = [](const std::string& end) {
        std::string s;
        for (int p = 0; p < 300; ++p) {
            s += "$p" + std::to_string(p) + " Passage " + std::to_string(p) + end;
            for (int g = 0; g < 4; ++g) {
                if (g > 0) s += "$page" + end;
                for (int l = 0; l < 12; ++l) {
                    s += "Line " + std::to_string(l) + " of \x01page " + std::to_string(g) + "\x01, see \x01" +
                         std::string(static_cast<std::size_t>(l % 7 + 1), 't') + "\x01  " + end;
                    s += "$tag f" + std::to_string(l) + " p" + std::to_string(p) + end;
                    s += "$tag  f  \"q" + std::to_string(g) + "\" " + end;
                }
            }
            s += "$end" + end;
        }
        return s;
    };
    const std::string lf = converted(make("\n"));
    ASSERT_GT(lf.size(), 3 * 65536u);
    EXPECT_TRUE(converted(make("\r\n")) == lf);
}

// Options that do not go together are refused before any file is read or
// any directory made, and before a missing file would show the usage.
TEST_F(topicgen_run, options_that_do_not_go_together_are_refused) {
    const std::string pages = "--pages=" + (dir / "p.p").string();
    const std::string html = "--html=" + (dir / "site").string();
    struct option_case {
        std::vector<std::string> words;
        const char* report;
    };
    const option_case cases[] = {
        {{"--check", html, hlp}, "topicgen: error: --check and --html are run apart\n"},
        {{"--check", html}, "topicgen: error: --check and --html are run apart\n"},
        {{pages, hlp}, "topicgen: error: --pages needs --check\n"},
        {{pages, html, hlp}, "topicgen: error: --pages needs --check\n"},
    };
    for (const option_case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EXIT(
            {
                plat_test_reset();
                plat_test_transcript_at_exit();
                run_with(c.words);
            },
            ExitedWithCode(1), testing::HasSubstr(c.report));
        EXPECT_EQ(entries(dir), std::set<std::string>{});
    }
}

// A report on a long line shows the first 64 KiB of it (the console wraps
// them at its width), and a fault in its marks is found wherever it lies.
TEST_F(topicgen_run, a_report_shows_the_first_64_KiB_of_a_long_line) {
    source("$a\n" + std::string(200000, 'x') + "\x01" + "open\n");
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            run();
        },
        ExitedWithCode(1),
        testing::Truly([](const std::string& t) {
            const std::string head = banner + "? Ending tag mark not found\n  in line 2, passage \"a\":\n  \"";
            std::size_t xs = 0;
            for (const char c : t) xs += c == 'x' ? 1 : 0;
            return t.rfind(head, 0) == 0 && t.size() > head.size() + 2 &&
                   t.compare(t.size() - 2, 2, "\"\n") == 0 && xs == tg_keep;
        }));
}

}  // namespace
