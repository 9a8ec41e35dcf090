// A directory made append-only for the length of a test, to show what a
// tool does where a file, once named, could never be renamed or deleted
// again. Making it so needs root and a file system with file attributes,
// so the test skips where it cannot be made.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace test_support {

// Makes dir append-only at once; puts its attributes back when lifted or
// when the object goes. skip_reason() is empty when it was made so, and
// otherwise says why not (for GTEST_SKIP). A directory that cannot even be
// opened is the test's own fault: that throws.
class append_only_dir {
public:
    explicit append_only_dir(const std::filesystem::path& dir) {
        h_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
        if (h_ < 0) throw std::runtime_error("cannot open " + dir.string() + ": " + std::strerror(errno));
        if (::ioctl(h_, FS_IOC_GETFLAGS, &flags_) != 0) {
            reason_ = std::string("no file attributes here: ") + std::strerror(errno);
            close_handle();
            return;
        }
        int append = flags_ | FS_APPEND_FL;
        if (::ioctl(h_, FS_IOC_SETFLAGS, &append) != 0) {
            reason_ = std::string("cannot make a directory append-only (needs root): ") + std::strerror(errno);
            close_handle();
        }
    }
    ~append_only_dir() { lift(); }
    append_only_dir(const append_only_dir&) = delete;
    append_only_dir& operator=(const append_only_dir&) = delete;

    const std::string& skip_reason() const { return reason_; }

    // The directory's attributes as they were; nothing when already lifted.
    void lift() {
        if (h_ < 0) return;
        ::ioctl(h_, FS_IOC_SETFLAGS, &flags_);
        close_handle();
    }

private:
    void close_handle() {
        ::close(h_);
        h_ = -1;
    }

    int h_ = -1;
    int flags_ = 0;
    std::string reason_;
};

}  // namespace test_support
