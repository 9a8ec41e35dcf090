// The generated pages of the pagegen benchmarks: a page of n items with
// search keys and tables over them, so that every look-up of a conversion
// (markers, item names for itm=, fncitm= and dst=, table linking) is
// exercised in proportion to the page. The same n always gives the same
// bytes.
#pragma once

#include <cstdio>
#include <string>

inline const char bench_markers[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int bench_nmarkers = 62;

inline std::string bench_item(char kind, int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%05d", kind, i);
    return buf;
}

// A page of n items, half entry and half display, each on one of the 62
// markers of its kind with a few options; a text line per four items; a
// search key of eight items and a table of four table items per twenty
// items, and a table function per forty.
inline std::string bench_page(int n) {
    std::string p = "prefix=big\nbckdrp title=\"Big\"\nimage\n";
    for (int row = 0; row < 4; ++row) {
        for (int m = row * 16; m < row * 16 + 16 && m < bench_nmarkers; ++m) {
            p += '@';
            p += bench_markers[m];
            p += "__ ^";
            p += bench_markers[m];
            p += "__ ";
        }
        p += '\n';
    }
    // A text line per four items; the first 62 also carry a miscellaneous
    // marker (their names are unique).
    for (int i = 0; i < n / 4; ++i) {
        p += "Label " + std::to_string(i) + ":   value";
        if (i < bench_nmarkers) {
            p += "   &";
            p += bench_markers[i];
        }
        p += '\n';
    }
    p += "entry\n";
    const int half = n / 2;
    for (int i = 0; i < half; ++i)
        p += bench_item('e', i) + " at=" + bench_markers[i % bench_nmarkers] + " before=chk" +
             std::to_string(i % 7) + " allow=\"0123456789\"\n";
    p += "display\n";
    for (int i = 0; i < n - half; ++i)
        p += bench_item('d', i) + " at=" + bench_markers[i % bench_nmarkers] + " display=shw" +
             std::to_string(i % 5) + "\n";
    for (int k = 0; k < n / 20; ++k) {
        p += "search key=\"K" + std::to_string(k) + "\"";
        for (int j = 0; j < 8; ++j) {
            const int i = (k * 37 + j * 101) % half;
            p += " itm=" + bench_item(j % 2 == 0 ? 'e' : 'd', i % (n - half)) + (j == 0 ? "/m" : "");
        }
        p += '\n';
        p += "table key=\"T" + std::to_string(k) + "\" title=\"Pick\"\n";
        for (int j = 0; j < 4; ++j)
            p += "tblitm src=s" + std::to_string(j) + " hdr=\"H\" dst=" +
                 bench_item('e', (k * 53 + j * 7) % half) + (j == 1 ? " key" : "") + '\n';
        if (k % 2 == 0)
            p += "table fnc=pick" + std::to_string(k) + " fncitm=" + bench_item('d', k % (n - half)) + '\n';
    }
    p += "code\nint big_code;\n";
    return p;
}

// The most items a page of this shape may have: entry items carry two
// options and display items one, and each table one more at linking, so
// 20,805 items take 32,767 options, the most a page holds; 20,806 would
// take 32,769.
constexpr int bench_page_most = 20805;
