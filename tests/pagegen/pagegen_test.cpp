// pagegen run in-process: running out of memory at each allocation of a
// definition, the page box asked of the window classes, the item look-up,
// and runs that follow each other. (Failed writes: write_fault_test.cpp over
// the golden cases.)

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_fixture.h"
#include "gen.h"
#include "oom_walk.h"
#include "pg.h"
#include "runtime.h"
#include "win.h"

using namespace convert_test;
using testing::Eq;
using testing::ExitedWithCode;

namespace {

const std::string banner =
    "PAGEGEN V1.1(111) - PDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";

const std::set<std::string> all_outputs = {"p.p", "p.ph", "p.pa", "p.px", "p.pi"};

class pagegen_run : public testing::Test {
protected:
    scratch_dir scratch{"pagegen_test"};
    fs::path dir = scratch.path();
    std::string base;

    void SetUp() override {
        plat_test_reset();
        base = (dir / "p").string();
    }

    void definition(const std::string& text) { write_file(dir / "p.p", text); }
    void remove_outputs() {
        for (const char* ext : {".ph", ".pa", ".px", ".pi"}) fs::remove(dir / ("p" + std::string(ext)));
    }
    // The whole program; the countdown of allocation faults starts after the
    // runtime core (and its root window) has started, so that n counts the
    // allocations of the conversion.
    int run(int fail_alloc = 0) {
        args a({"pagegen", base});
        jmp_init(win_start);
        if (fail_alloc != 0) plat_test_fail_alloc(fail_alloc);
        return pg_main(a.argc(), a.data());
    }
};

const std::string parsing = "? Out of memory parsing line";
const std::string item = "? Out of memory defining item";
const std::string option = "? Out of memory defining item option";

// Each line of a definition, as the report shows it (the image section
// blanks out its markers), with the out-of-memory messages it may give.
const std::vector<oom_line> definition_lines = {
    {"prefix=m", {}},
    {"bckdrp title=\"T\"", {parsing}},
    {"image", {}},
    {"Name      ", {"? Out of memory reading text in image", "? Out of memory storing text in image"}},
    {"entry", {}},
    {"a at=a fld=x before=f", {item, option, "? Out of memory defining item option value"}},
    {"b at=b width=5", {item, option}},
    {"search key=k itm=a", {"? Out of memory defining search key", "? Out of memory defining search key item"}},
    {"table key=k", {"? Out of memory defining table key", parsing}},
    {"tblitm src=s hdr=h dst=a", {"? Out of memory defining search key item", parsing}},
    {"code", {option, "? Out of memory linking tables"}},
    {"int x;", {}},
};

// Fails the first, second, ... allocation of a definition until a run needs
// no more: each failure is reported with one of the messages of its line,
// and nothing is left behind.
TEST_F(pagegen_run, out_of_memory_at_every_allocation) {
    std::string text;
    for (const oom_line& l : definition_lines) text += l.shown + "\n";
    text.replace(text.find("Name      "), 10, "Name @a @b");
    definition(text);
    const std::vector<std::string> walk =
        oom_walk([this](int n) { return run(n); }, banner, definition_lines, dir, {"p.p"});
    EXPECT_EQ(oom_seen(walk), oom_messages(definition_lines));
    plat_test_reset();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(entries(dir), all_outputs);
}

// The left and right edges of the page box keep the border columns that the
// second standard class reports, asked through the probe window.
std::int16_t wide_border(win_msg* msg) {
    if (msg->code == win_msg_metric && msg->arg == win_met_leftof) return 7;
    return win_stdproc2(msg);
}

TEST_F(pagegen_run, page_box_margin_comes_from_the_second_standard_class) {
    definition("image\n\n          text\nentry\ncode\n");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(pg.box.left, 11 - 3);
    EXPECT_EQ(pg.box.right, 14 + 3);

    plat_test_reset();
    jmp_init(win_start);
    win_stdinit();
    win_cls* cls = win_std2();
    const win_proc standard = cls->proc;
    cls->proc = wide_border;
    args a({"pagegen", base});
    const int status = pg_main(a.argc(), a.data());
    cls->proc = standard;
    ASSERT_EQ(status, 0);
    EXPECT_EQ(pg.box.left, 11 - 7);
    EXPECT_EQ(pg.box.right, 14 + 7);
    EXPECT_EQ(pg.box.top, 1);
    EXPECT_EQ(pg.box.bottom, 3);
}

// Items are found by exact name, entry items before display items, the
// first definition of a name before a later one.
TEST_F(pagegen_run, item_lookup_order) {
    definition(
        "image\n@a @b ^a ^b\nentry\n"
        "x at=a fld=e1\n"
        "y at=b fld=e2\n"
        "x at=b fld=e3\n"
        "an_item_name_of_31_characters_x at=a fld=e4\n"
        "display\n"
        "x at=a fld=d1\n"
        "z at=b fld=d2\n"
        "z at=a fld=d3\n"
        "code\n");
    ASSERT_EQ(run(), 0);
    struct look {
        const char* name;
        const char* fld;  // null: not found
        char kind;
    };
    const std::vector<look> looks = {
        {"x", "e1", 'e'}, {"y", "e2", 'e'}, {"z", "d2", 'd'},
        {"an_item_name_of_31_characters_x", "e4", 'e'},
        {"X", nullptr, 0}, {"", nullptr, 0}, {"w", nullptr, 0}, {"an_item_name_of_31_characters", nullptr, 0},
    };
    for (const look& l : looks) {
        SCOPED_TRACE(l.name);
        const pg_item* item = pg_finditem(l.name);
        if (l.fld == nullptr) {
            EXPECT_EQ(item, nullptr);
            continue;
        }
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->fld, l.fld);
        EXPECT_EQ(item->kind, l.kind);
    }
}

// Every count of the page is a 16-bit number in the generated code. A page
// may reach 32767 of each; the line that would add one more is refused with
// "? Page too large", and nothing is left (C with a negative array size or a
// wrapped slot would not compile, yet be reported as a success).
TEST_F(pagegen_run, counts_stop_at_32767) {
    struct limit {
        const char* what;
        std::string head;       // before the repeated lines
        std::string line;       // each adds one of what is counted
        std::string tail;       // after them, up to the end
        std::string last_line;  // the refused line as the report shows it
        bool refused_at_code;   // the extra one is added at linking
    };
    const std::vector<limit> limits = {
        {"entry items", "image\n@a\nentry\n", "i at=a fld=f\n", "code\n", "i at=a fld=f", false},
        {"display items", "image\n^a\ndisplay\n", "i at=a fld=f\n", "code\n", "i at=a fld=f", false},
        {"options", "image\n@a\nentry\n", "i at=a fld=f before=f\n", "code\n", "i at=a fld=f before=f",
         false},
        {"options at linking", "image\n@a\nentry\n", "i at=a fld=f before=f\n",
         "table fnc=t fncitm=i\ncode\n", "code", true},
        {"search keys", "image\n@a\nentry\ni at=a fld=f\n", "search key=k itm=i\n", "code\n",
         "search key=k itm=i", false},
        {"tables", "image\n@a\nentry\ni at=a fld=f\n", "table key=k\ntblitm src=s hdr=h dst=i\n",
         "code\n", "table key=k", false},
        {"table items", "image\n@a\nentry\ni at=a fld=f\ntable key=k\n", "tblitm src=s hdr=h dst=i\n",
         "code\n", "tblitm src=s hdr=h dst=i", false},
    };
    for (const limit& l : limits) {
        SCOPED_TRACE(l.what);
        // The linking case: 32767 options before the table adds one more.
        const int full = 32767;
        std::string body;
        for (int i = 0; i < full; ++i) body += l.line;
        plat_test_reset();
        remove_outputs();
        if (!l.refused_at_code) {
            definition(l.head + body + l.tail);
            ASSERT_EQ(run(), 0);
            EXPECT_EQ(entries(dir), all_outputs);
        }
        remove_outputs();
        const std::string extra = l.refused_at_code ? std::string() : l.line;
        definition(l.head + body + extra + l.tail);
        const int lines = static_cast<int>(std::count(l.head.begin(), l.head.end(), '\n')) +
                          full * static_cast<int>(std::count(l.line.begin(), l.line.end(), '\n')) +
                          (l.refused_at_code ? static_cast<int>(std::count(l.tail.begin(), l.tail.end(), '\n'))
                                             : static_cast<int>(std::count(extra.begin(), extra.end(), '\n')));
        // A table line refused at the definition of the 32768th table: the
        // first line of the pair. The line count is 16-bit as well.
        const int at = static_cast<std::int16_t>(l.line.find("table key") == 0 ? lines - 1 : lines);
        EXPECT_EXIT(
            {
                plat_test_reset();
                plat_test_transcript_at_exit();
                run();
            },
            ExitedWithCode(1), Eq(banner + report("? Page too large", at, l.last_line)));
        EXPECT_EQ(entries(dir), std::set<std::string>{"p.p"});
    }

    // Text runs of the image, 19 to a line ("a" and three blanks each), so
    // that the report's line fits one screen row.
    std::string runs;
    for (int i = 0; i < 19; ++i) runs += "a   ";
    runs.resize(runs.size() - 3);
    std::string image;
    for (int i = 0; i < 1724; ++i) image += runs + "\n";  // 32756 runs
    const std::string last = runs.substr(0, 12 * 4 - 3);  // 12 more: the last is refused
    plat_test_reset();
    remove_outputs();
    definition("image\n" + image + last + "\nentry\ncode\n");
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            run();
        },
        ExitedWithCode(1), Eq(banner + report("? Page too large", 1726, last)));
    EXPECT_EQ(entries(dir), std::set<std::string>{"p.p"});
    // One run fewer is a page.
    plat_test_reset();
    definition("image\n" + image + runs.substr(0, 11 * 4 - 3) + "\nentry\ncode\n");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(pg_tcnt(), 32767);
}

// A second run in the same process starts from the defaults: nothing of the
// first page leaks into the second.
TEST_F(pagegen_run, every_run_starts_from_the_defaults) {
    definition(
        "prefix=one\nbckdrp title=\"T\" noclear\nlastenterexit\nmarkchr=$\n"
        "image\n@a $m text\nentry\na at=a before=f\nsearch key=k itm=a\n"
        "table key=k\ntblitm src=s hdr=h dst=a\nsubscr at=a subscr=q\ncode\n");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(pg_ocnt(), 3);

    plat_test_reset();
    definition("image\nentry\ncode\n");
    ASSERT_EQ(run(), 0);
    EXPECT_STREQ(pg.hdr.prefix, "mas");
    EXPECT_FALSE(pg.hdr.bckdrp);
    EXPECT_FALSE(pg.hdr.lastenterexit);
    EXPECT_EQ(pg.hdr.title, nullptr);
    EXPECT_EQ(pg.hdr.markchr, '&');
    EXPECT_FALSE(pg.subpages);
    EXPECT_EQ(pg_tcnt() + pg_ecnt() + pg_dcnt() + pg_ocnt() + pg_scnt(), 0);
    EXPECT_TRUE(pg.tables.empty());
    EXPECT_EQ(pg.marks[pg_mark_misc].at[static_cast<unsigned char>('m')].row, 0);
    EXPECT_EQ(read_file(dir / "p.ph"),
              "/* Sizes of all arrays. */\n\n#define mas_tcnt 0\n#define mas_ecnt 0\n"
              "#define mas_dcnt 0\n#define mas_ocnt 0\n#define mas_scnt 0\n\n"
              "/* Control block initialization function. */\n\nint mas_pagini(void);\n\n");
}

}  // namespace
