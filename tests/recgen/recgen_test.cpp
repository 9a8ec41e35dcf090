// recgen run in-process: running out of memory at each allocation of a
// definition, the numbers after the type codes, the record's limits and the
// name look-ups.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert_fixture.h"
#include "gen.h"
#include "oom_walk.h"
#include "rg.h"
#include "runtime.h"
#include "win.h"

using namespace convert_test;
using testing::Eq;
using testing::ExitedWithCode;

namespace {

const std::string banner =
    "RECGEN V1.1(106) - DDF Input file conversion\n"
    "Provided as is, without warranty of any kind.\n";

class recgen_run : public testing::Test {
protected:
    scratch_dir scratch{"convert_test"};
    fs::path dir = scratch.path();
    std::string base;

    void SetUp() override {
        plat_test_reset();
        base = (dir / "r").string();
    }

    void definition(const std::string& text) { write_file(dir / "r.d", text); }
    // The program as recgen's main runs it; the countdown of allocation
    // faults starts once the runtime core and its root window are up, so
    // that it counts the conversion's allocations.
    int run(int fail_alloc = 0) {
        args a({"recgen", base});
        jmp_init(win_start);
        if (fail_alloc != 0) plat_test_fail_alloc(fail_alloc);
        return rg_main(a.argc(), a.data());
    }
    std::vector<std::string> walk(const std::vector<oom_line>& lines) {
        std::string text;
        for (const oom_line& l : lines) text += l.shown + "\n";
        definition(text);
        return oom_walk([this](int n) { return run(n); }, banner, lines, dir, {"r.d"});
    }
};

const std::string oom_field = "? Out of memory defining field";
const std::string oom_index = "? Out of memory defining index";
const std::string oom_key = "? Out of memory defining key";
const std::string oom_keyfield = "? Out of memory defining field for key";

// Each line of a definition with the out-of-memory messages it may give.
// (Lines stay within a screen row, as the report shows them.)
const std::vector<oom_line> definition_lines = {
    {"prefix=m", {}},
    {"a typ=st4", {oom_field}},
    {"b_field_with_a_long_name typ=sh2", {oom_field}},
    {"c typ=ch", {oom_field}},
    {"indexes", {}},
    {"ia", {oom_index}},
    {"ib_index_with_a_long_name file=\"b.idx\"", {oom_index}},
    {"keys", {}},
    {"k1 index=ia fld=a fld=b_field_with_a_long_name fld=c fld=a fld=c fld=a", {oom_key, oom_keyfield}},
    {"k2 index=ib_index_with_a_long_name fnc=kf", {oom_key}},
    {"code", {}},
    {"int x;", {}},
};

// Fails the first, second, ... allocation of a definition until a run needs
// no more: each failure is reported with its line, and nothing is left.
TEST_F(recgen_run, out_of_memory_at_every_allocation) {
    EXPECT_EQ(oom_seen(walk(definition_lines)), oom_messages(definition_lines));
    plat_test_reset();
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(entries(dir), (std::set<std::string>{"r.d", "r.dh", "r.da", "r.dx", "r.di"}));
}

// A key line's fields are looked up as they are read: whatever allocation
// fails, what follows an unknown field on its line (more fields, an index
// that does not exist, option texts) changes no run.
TEST_F(recgen_run, nothing_after_an_unknown_field_on_its_line_changes_a_run) {
    std::vector<oom_line> lines = definition_lines;
    lines.resize(9);  // every run ends on the key line
    lines[8] = {"k1 index=ia fld=a fld=nosuch", {oom_key, oom_keyfield}};
    const std::vector<std::string> ending = walk(lines);
    EXPECT_EQ(oom_seen(ending), (std::set<std::string>{oom_field, oom_index, oom_key, oom_keyfield}));
    lines[8].shown += " fld=c fld=a index=nosuch prefix=\"p\" fld=";
    EXPECT_EQ(walk(lines), ending);
}

// A field of each type: the number kept and the bytes it adds. The number
// must be 0 to 255, written as a whole decimal number with at least one digit
// (a lone '-' is a number elsewhere, but not a length or a width).
TEST_F(recgen_run, type_codes_and_their_numbers) {
    struct good {
        const char* type;
        rg_type code;
        int number;
        int bytes;
    };
    const std::vector<good> accepted = {
        {"st20", rg_st, 20, 20}, {"st0", rg_st, 0, 0},     {"st255", rg_st, 255, 255},
        {"st0020", rg_st, 20, 20}, {"st-0", rg_st, 0, 0},
        {"rs7", rg_rs, 7, 7},    {"sh5", rg_sh, 5, 2},     {"ln9", rg_ln, 9, 4},
        {"fl2", rg_fl, 2, 4},    {"db12", rg_db, 12, 8},   {"ch", rg_ch, -1, 1},
        {"dt", rg_dt, -1, 4},    {"tm", rg_tm, -1, 2},
    };
    for (const good& g : accepted) {
        SCOPED_TRACE(g.type);
        plat_test_reset();
        definition(std::string("f typ=") + g.type + "\nindexes\nkeys\ncode\n");
        ASSERT_EQ(run(), 0);
        ASSERT_EQ(rg_fields.size(), 1u);
        EXPECT_EQ(rg_fields[0].type, g.code);
        if (g.number >= 0) {
            EXPECT_EQ(rg_fields[0].number, g.number);
        }
        EXPECT_EQ(rg_rec.size, g.bytes);
        for (int t = 0; t < rg_ntypes; ++t) EXPECT_EQ(rg_rec.used[t], t == g.code) << t;
    }

    struct bad {
        const char* type;
        const char* message;
    };
    const std::vector<bad> refused = {
        {"st256", "? Illegal number"},      {"st300", "? Illegal number"},
        {"st-1", "? Illegal number"},       {"st65556", "? Illegal number"},
        {"st4294967316", "? Illegal number"}, {"sh-3", "? Illegal number"},
        {"db1000", "? Illegal number"},     {"st", "? Illegal number"},
        {"st20x", "? Illegal number"},      {"st+2", "? Illegal number"},
        {"st-", "? Illegal number"},        {"ln-", "? Illegal number"},
        {"ST20", "? Illegal data type"},    {"ch1", "? Illegal data type"},
        {"chr", "? Illegal data type"},     {"s", "? Illegal data type"},
    };
    for (const bad& b : refused) {
        SCOPED_TRACE(b.type);
        const std::string line = std::string("f typ=") + b.type;
        definition(line + "\nindexes\nkeys\ncode\n");
        EXPECT_EXIT(
            {
                plat_test_reset();
                plat_test_transcript_at_exit();
                run();
            },
            ExitedWithCode(1), Eq(banner + report(b.message, 1, line)));
        EXPECT_EQ(entries(dir), std::set<std::string>{"r.d"});
    }
}

// The record size and the field count are 16-bit numbers of the generated
// C; the field line that would pass 32767 is refused, and nothing is left.
TEST_F(recgen_run, record_beyond_sixteen_bits_is_refused) {
    std::string text;
    for (int i = 0; i < 128; ++i) text += "f" + std::to_string(i) + " typ=st255\n";
    text += "last typ=ch\n";  // 32640 + 1: still fits
    definition(text + "indexes\nkeys\ncode\n");
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(rg_rec.size, 32641);

    text += "over typ=st127\n";  // 32641 + 127 = 32768
    definition(text + "indexes\nkeys\ncode\n");
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            run();
        },
        ExitedWithCode(1), Eq(banner + report("? Record too large", 130, "over typ=st127")));
    EXPECT_EQ(entries(dir), std::set<std::string>{"r.d"});

    // 32767 fields of no bytes are a record; one more is not.
    std::string many;
    for (int i = 0; i < 32767; ++i) many += "f" + std::to_string(i) + " typ=st0\n";
    definition(many + "indexes\nkeys\ncode\n");
    plat_test_reset();
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(rg_rec.count, 32767);
    EXPECT_NE(read_file(dir / "r.dh").find("32767"), std::string::npos);
    definition(many + "one typ=st0\nindexes\nkeys\ncode\n");
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            run();
        },
        ExitedWithCode(1), testing::StartsWith(banner + "? Record too large\n"));
    EXPECT_EQ(entries(dir), std::set<std::string>{"r.d"});
}

// A field or an index named twice: a reference finds the first definition,
// however many definitions and references there are.
TEST_F(recgen_run, references_find_the_first_definition) {
    std::string text = "a typ=st4\nb typ=ch\na typ=sh2\nindexes\ni\ni file=\"second\"\nkeys\n";
    text += "k index=i fld=a fld=b fld=a\ncode\n";
    definition(text);
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(rg_keys.size(), 1u);
    const rg_key& k = *rg_keys[0];
    ASSERT_EQ(k.fields.size(), 3u);
    EXPECT_EQ(k.fields[0].field, &rg_fields[0]);
    EXPECT_EQ(k.fields[1].field, &rg_fields[1]);
    EXPECT_EQ(k.fields[2].field, &rg_fields[0]);
    EXPECT_EQ(k.index, &rg_indexes[0]);
}

// The same after the name tables have grown past their first size: 40
// fields and 40 indexes, then each of the first and the last defined again,
// and keys that name them.
TEST_F(recgen_run, references_find_the_first_definition_after_the_tables_grow) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "f" + std::to_string(i) + " typ=ch\n";
    text += "f0 typ=sh2\nf39 typ=st8\nindexes\n";
    for (int i = 0; i < 40; ++i) text += "i" + std::to_string(i) + "\n";
    text += "i0 file=\"again\"\ni39 file=\"again\"\nkeys\n";
    text += "k0 index=i0 fld=f0 fld=f39\nk39 index=i39 fld=f39 fld=f0\ncode\n";
    definition(text);
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(rg_fields.size(), 42u);
    ASSERT_EQ(rg_indexes.size(), 42u);
    ASSERT_EQ(rg_keys.size(), 2u);
    const rg_key& k0 = *rg_keys[0];
    const rg_key& k39 = *rg_keys[1];
    ASSERT_EQ(k0.fields.size(), 2u);
    ASSERT_EQ(k39.fields.size(), 2u);
    EXPECT_EQ(k0.fields[0].field, &rg_fields[0]);
    EXPECT_EQ(k0.fields[1].field, &rg_fields[39]);
    EXPECT_EQ(k39.fields[0].field, &rg_fields[39]);
    EXPECT_EQ(k39.fields[1].field, &rg_fields[0]);
    EXPECT_EQ(k0.index, &rg_indexes[0]);
    EXPECT_EQ(k39.index, &rg_indexes[39]);
    EXPECT_EQ(rg_findfield("f20"), &rg_fields[20]);
    EXPECT_EQ(rg_findindex("i20"), &rg_indexes[20]);
}

// The definitions of one run are gone when the next run starts.
TEST_F(recgen_run, every_run_starts_from_the_defaults) {
    definition("prefix=z\nxpfnc=xp\nrecsiz=9\na typ=ch\nindexes\ni\nkeys\nk index=i fld=a\ncode\n");
    ASSERT_EQ(run(), 0);
    definition("indexes\nkeys\ncode\n");
    plat_test_reset();
    ASSERT_EQ(run(), 0);
    EXPECT_STREQ(rg_rec.prefix, "mas");
    EXPECT_STREQ(rg_rec.file, "\"master.dat\"");
    EXPECT_STREQ(rg_rec.eabt, "apl_ddferr");
    EXPECT_STREQ(rg_rec.xpfnc, "");
    EXPECT_EQ(rg_rec.recsiz, 0);
    EXPECT_EQ(rg_rec.count, 0);
    EXPECT_TRUE(rg_fields.empty());
    EXPECT_TRUE(rg_indexes.empty());
    EXPECT_TRUE(rg_keys.empty());
}

}  // namespace
