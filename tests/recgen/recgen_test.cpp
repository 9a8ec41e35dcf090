// recgen run in-process: running out of memory at every allocation of a
// definition, and the numbers after the type codes.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert_fixture.h"
#include "gen.h"
#include "rg.h"
#include "runtime.h"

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
    int run() {
        args a({"recgen", base});
        // Without the root window, so that the countdown reaches the
        // definition's own allocations first.
        jmp_init();
        return rg_main(a.argc(), a.data());
    }
};

const std::vector<std::string> definition_lines = {
    "prefix=m",                   // 1
    "a typ=st4",                  // 2: field
    "b typ=sh2",                  // 3: field
    "indexes",                    // 4
    "ia",                         // 5: index
    "ib file=\"b.idx\"",          // 6: index
    "keys",                       // 7
    "k1 index=ia fld=a fld=b",    // 8: key, two key fields
    "k2 index=ib fnc=kf",         // 9: key
    "code",                       // 10
    "int x;",                     // 11
};

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// Fails the first, second, ... allocation of a definition until a run needs
// no more: each failure is reported with its line, and nothing is left.
TEST_F(recgen_run, out_of_memory_at_every_allocation) {
    struct failure {
        const char* message;
        int line;
    };
    // A field and an index take two allocations each: the definition and
    // its entry in the names. A key takes one for its record, one for each
    // key field and one for its option texts.
    const std::vector<failure> expected = {
        {"? Out of memory defining field", 2},
        {"? Out of memory defining field", 2},
        {"? Out of memory defining field", 3},
        {"? Out of memory defining field", 3},
        {"? Out of memory defining index", 5},
        {"? Out of memory defining index", 5},
        {"? Out of memory defining index", 6},
        {"? Out of memory defining index", 6},
        {"? Out of memory defining key", 8},
        {"? Out of memory defining field for key", 8},
        {"? Out of memory defining field for key", 8},
        {"? Out of memory defining key", 8},
        {"? Out of memory defining key", 9},
        {"? Out of memory defining key", 9},
    };
    definition(joined(definition_lines));

    ASSERT_EQ(run(), 0);
    EXPECT_EQ(plat_test_alloc_calls(), static_cast<int>(expected.size()));
    EXPECT_EQ(entries(dir), (std::set<std::string>{"r.d", "r.dh", "r.da", "r.dx", "r.di"}));

    for (std::size_t n = 1; n <= expected.size(); ++n) {
        SCOPED_TRACE("allocation " + std::to_string(n));
        for (const char* ext : {".dh", ".da", ".dx", ".di"}) fs::remove(dir / ("r" + std::string(ext)));
        const failure& f = expected[n - 1];
        EXPECT_EXIT(
            {
                plat_test_reset();
                plat_test_transcript_at_exit();
                plat_test_fail_alloc(static_cast<int>(n));
                run();
            },
            ExitedWithCode(1),
            Eq(banner + report(f.message, f.line, definition_lines[f.line - 1])));
        EXPECT_EQ(entries(dir), std::set<std::string>{"r.d"});
    }

    plat_test_reset();
    plat_test_fail_alloc(static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(run(), 0);
}

// A key line's names are looked up before a later failure on the line is
// reported, as if each had been looked up as it was read: an unknown field
// comes before running out of memory for the next one.
TEST_F(recgen_run, an_unknown_field_comes_before_a_later_failure_on_its_line) {
    std::vector<std::string> lines = definition_lines;
    lines[7] = "k1 index=ia fld=nosuch fld=b";
    definition(joined(lines));
    // Two fields and two indexes take eight allocations; the key record is
    // the ninth, its fields the tenth and the eleventh.
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            plat_test_fail_alloc(11);
            run();
        },
        ExitedWithCode(1), Eq(banner + report("? No field by that name", 8, lines[7])));
    EXPECT_EQ(entries(dir), std::set<std::string>{"r.d"});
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
