// The consistency of a help file, checked from its bytes alone: the index
// points at each passage's header line, the page lines point at the text
// that follows the tag lines, one page after the other, and every count,
// width and tag agrees with the text. Shared by the fuzz target of topicgen
// and the whole-run robustness test.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace help_check {

// The line that starts at 'at' (without its CR LF); false when no CR LF ends it.
inline bool line_at(const std::string& f, std::size_t at, std::string& line, std::size_t& next) {
    // A start at the very end passes this test but finds no CR LF, so it gives false too. On
    // false, line and next keep their old values.
    if (at > f.size()) return false;
    const std::size_t end = f.find("\r\n", at);
    if (end == std::string::npos) return false;
    line = f.substr(at, end - at);
    next = end + 2;
    return true;
}

// Blank-separated numbers of at least min digits each, the first n words.
inline bool numbers(const std::vector<std::string>& w, std::size_t from, std::size_t n,
                    std::size_t min, std::vector<long long>& out) {
    // Checked first so that the loop can index w freely.
    if (w.size() < from + n) return false;
    for (std::size_t i = from; i < from + n; ++i) {
        // Signs and blanks are refused as well as short words: with min 2, "07" passes while "7"
        // and "-7" do not. On false, out may already hold the earlier numbers.
        if (w[i].size() < min || w[i].find_first_not_of("0123456789") != std::string::npos) return false;
        out.push_back(std::strtoll(w[i].c_str(), nullptr, 10));
    }
    return true;
}

// Splits at single blanks into at most limit words; the last one keeps the rest, blanks included,
// so "a b c" with limit 2 gives "a" and "b c". Two blanks in a row give an empty word, and an
// empty string gives one empty word.
inline std::vector<std::string> words(const std::string& s, std::size_t limit) {
    std::vector<std::string> w;
    std::size_t at = 0;
    while (w.size() + 1 < limit) {
        const std::size_t blank = s.find(' ', at);
        if (blank == std::string::npos) break;
        w.push_back(s.substr(at, blank - at));
        at = blank + 1;
    }
    w.push_back(s.substr(at));
    return w;
}

// What is wrong with the help file, or "" when nothing is; passages is the
// count the summary reported.
inline std::string problem(const std::string& f, long long passages) {
    std::ostringstream why;
    std::size_t at = 0;
    std::string line;
    std::size_t next = 0;
    std::vector<std::pair<std::string, long long>> index;
    for (;;) {
        if (!line_at(f, at, line, next)) return "index not ended by \"$\"";
        at = next;
        if (line == "$") break;
        const std::vector<std::string> w = words(line, 2);
        std::vector<long long> n;
        // The offset is the whole rest of the line, so a third word makes it fail as a number.
        if (w.size() != 2 || w[0].empty() || !numbers(w, 1, 1, 6, n)) return "bad index line: " + line;
        index.emplace_back(w[0], n[0]);
    }
    if (static_cast<long long>(index.size()) != passages) return "index and summary count differ";
    for (const auto& [name, offset] : index) {
        // Passages must follow one another in index order, the first one directly after the "$"
        // line.
        if (static_cast<long long>(at) != offset) {
            why << "passage " << name << " at " << at << ", index says " << offset;
            return why.str();
        }
        if (!line_at(f, at, line, next)) return "no header line for " + name;
        at = next;
        const std::vector<std::string> h = words(line, 6);
        std::vector<long long> hn;
        // "$" and the name, four numbers, then a sixth word that may hold blanks.
        if (h.size() != 6 || h[0] != "$" + name || !numbers(h, 1, 4, 2, hn))
            return "bad header line: " + line;
        const long long pages = hn[0], tags = hn[1], most = hn[2], widest = hn[3];
        if (pages < 1) return "passage without pages: " + line;
        // The offset counts from the start of the file; first and last are the range of tag
        // numbers on the page.
        struct page { long long offset, lines, first, last; };
        std::vector<page> pg;
        for (long long i = 0; i < pages; ++i) {
            std::vector<long long> pn;
            // The page's offset needs six digits, the other three numbers two. As the fourth word
            // keeps the rest of the line, anything extra there fails too.
            if (!line_at(f, at, line, next) || !numbers(words(line, 4), 0, 4, 2, pn) ||
                words(line, 4)[0].size() < 6)
                return "bad page line in " + name;
            at = next;
            if (pn[1] > 21) return "page of more than 21 lines in " + name;
            // A page without tags has 0 for both numbers. With 3 tags in the passage, "00 00" and
            // "02 03" pass, but "00 03", "03 02" and "02 04" do not.
            if ((pn[2] == 0) != (pn[3] == 0) || pn[2] > pn[3] || pn[3] > tags)
                return "bad tag numbers on a page of " + name;
            pg.push_back({pn[0], pn[1], pn[2], pn[3]});
        }
        // Row, column and page count from 1, the page within its passage.
        struct tag { long long row, column, length, page; };
        std::vector<tag> tg;
        for (long long i = 0; i < tags; ++i) {
            std::vector<long long> tn;
            // When no line is left, the empty string gives a single word, which numbers refuses;
            // the later tests that index w are then not reached.
            const std::vector<std::string> w = words(line_at(f, at, line, next) ? line : "", 6);
            if (!numbers(w, 0, 4, 2, tn) || w.size() != 6 || w[4].empty() || w[5].empty() ||
                w[5].find(' ') != std::string::npos)
                return "bad tag line in " + name;
            at = next;
            tg.push_back({tn[0], tn[1], tn[2], tn[3]});
        }
        long long most_seen = 0, widest_seen = 0;
        // Text is kept by page and row, because the tags can be checked against it only once the
        // pages have been read.
        std::vector<std::vector<std::string>> text(pg.size());
        for (std::size_t i = 0; i < pg.size(); ++i) {
            // Catches page lines that disagree with the real start of their text; the first page
            // starts right after the last tag line.
            if (static_cast<long long>(at) != pg[i].offset) {
                why << "page " << i + 1 << " of " << name << " at " << at << ", page line says "
                    << pg[i].offset;
                return why.str();
            }
            for (long long l = 0; l < pg[i].lines; ++l) {
                if (!line_at(f, at, line, next)) return "page text cut short in " + name;
                at = next;
                if (line.find('\x01') != std::string::npos) return "tag mark left in " + name;
                if (static_cast<long long>(line.size()) > widest_seen) widest_seen = static_cast<long long>(line.size());
                text[i].push_back(line);
            }
            if (pg[i].lines > most_seen) most_seen = pg[i].lines;
        }
        // Both must equal the largest values found, so a header that merely allows enough room
        // fails.
        if (most != most_seen || widest != widest_seen) return "header counts disagree with the text of " + name;
        for (std::size_t t = 0; t < tg.size(); ++t) {
            const tag& x = tg[t];
            // Tags have no number of their own in the file; their order within the passage gives
            // it, starting at 1.
            const long long number = static_cast<long long>(t) + 1;
            // The page and row tests must come before the lookups that use them as indexes.
            if (x.page < 1 || x.page > pages) return "tag on no page in " + name;
            const page& p = pg[static_cast<std::size_t>(x.page - 1)];
            if (number < p.first || number > p.last) return "tag outside its page's range in " + name;
            if (x.row < 1 || x.row > p.lines || x.length < 1 || x.column < 1) return "tag outside its page in " + name;
            const std::string& l = text[static_cast<std::size_t>(x.page - 1)][static_cast<std::size_t>(x.row - 1)];
            // The tag's last column must lie on the line: column 5 with length 3 ends in column 7,
            // so the line needs at least 7 characters.
            if (x.column + x.length - 1 > static_cast<long long>(l.size())) return "tag past its line in " + name;
        }
    }
    // With no passages this means that nothing may follow the "$" line.
    if (at != f.size()) return "bytes after the last page";
    return "";
}

}  // namespace help_check
