// topicgen on a help source of more than 2 GiB, as a user runs it: the
// source is made sparse (a passage header line whose text a NUL ends, then
// a hole of zeros), so it costs no disk space, and the page text behind the
// hole lies past 2 GiB, where the writing pass must seek to it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "run_tool.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

bool put(int fd, const std::string& text) {
    return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

TEST(topicgen_large, page_text_past_2_GiB_is_converted) {
    test_support::scratch_dir scratch("topicgen_large");
    const std::int64_t hole_end = 2300LL * 1000 * 1000;
    const int fd = ::open((scratch / "big.hsc").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(put(fd, "$a First\nfirst page\n$end\n$hole "));
    ASSERT_EQ(::lseek(fd, hole_end, SEEK_SET), hole_end);
    ASSERT_TRUE(put(fd, "\n$end\n$b Past two gigabytes\ntext past 2 GiB\n$page\nand more\n$end\n"));
    ASSERT_EQ(::close(fd), 0);
    ASSERT_GT(fs::file_size(scratch / "big.hsc"), std::uintmax_t{1} << 31);

    test_support::tool_spec spec;
    spec.argv = {std::string(TOOL_DIR) + "/topicgen", "--batch", "big"};
    spec.dir = scratch.path().string();
    spec.out = (scratch / "stdout").string();
    spec.err = (scratch / "stderr").string();
    const pid_t pid = test_support::tool_start(spec);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << test_support::read_file(scratch / "stderr");

    EXPECT_EQ(test_support::read_file(scratch / "big.hlp"),
              "a 000036\r\nhole 000087\r\nb 000128\r\n$\r\n"
              "$a 01 00 01 10 First\r\n000075 01 00 00\r\nfirst page\r\n"
              "$hole 01 00 00 00 hole\r\n000128 00 00 00\r\n"
              "$b 02 00 01 15 Past two gigabytes\r\n000197 01 00 00\r\n000214 01 00 00\r\n"
              "text past 2 GiB\r\nand more\r\n");
    EXPECT_EQ(test_support::read_file(scratch / "stderr"), "");  // a --batch success says nothing
}

}  // namespace
