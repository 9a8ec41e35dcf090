// The reader of help files on its own: which help file a tag's file word
// names, and which file beside a help file it leads to.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_files.h"
#include "tg_help.h"

namespace {

struct names_case {
    const char* word;
    const char* path;
    bool names;
};

TEST(tg_hnames, matches_the_name_with_or_without_its_extension) {
    const names_case cases[] = {
        {"shop.hlp", "shop.hlp", true},
        {"SHOP.HLP", "dir/shop.hlp", true},       // letter case and directories left aside
        {"shop", "shop.hlp", true},
        {"Shop", "shop.hsc", true},
        {"shop.hlp", "shop.hsc", true},           // a tag for the help file names its source
        {"shop.hsc", "shop.hlp", true},
        {"help/shop.hlp", "shop.hlp", true},
        {"shop.txt", "shop.hlp", false},
        {"shop.hlp", "shop.txt", false},
        {"shops", "shop.hlp", false},
        {"shop.hlp", "shop", false},              // a name without an extension is matched whole
        {"", "shop.hlp", false},
        {"common", "shop.hlp", false},
    };
    for (const names_case& c : cases)
        EXPECT_EQ(tg_hnames(c.word, c.path), c.names) << c.word << " / " << c.path;
}

TEST(tg_hbeside, finds_the_help_file_in_the_same_directory_only) {
    test_support::scratch_dir scratch("topichelp_test");
    const std::filesystem::path dir = scratch.path();
    test_support::write_file(dir / "shop.hlp", "$\r\n");
    test_support::write_file(dir / "Common.HLP", "$\r\n");
    const std::string here = (dir / "shop.hlp").string();
    EXPECT_EQ(tg_hbeside(here, "common.hlp"), (dir / "Common.HLP").string());
    EXPECT_EQ(tg_hbeside(here, "COMMON"), (dir / "Common.HLP").string());
    EXPECT_EQ(tg_hbeside(here, "shop.hlp"), (dir / "shop.hlp").string());
    EXPECT_EQ(tg_hbeside(here, "../shop.hlp"), (dir / "shop.hlp").string());  // never another directory
    EXPECT_EQ(tg_hbeside(here, "stock.hlp"), "");
    EXPECT_EQ(tg_hbeside(here, ".."), "");
}

}  // namespace
