// Files for tests: a scratch directory of a test's own, and whole-file reads
// and writes in binary.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {

namespace fs = std::filesystem;

// Where scratch directories of runs that write files over and over are
// fast: /dev/shm when there is one, else the system's temporary directory.
inline fs::path memory_temp_directory() {
    std::error_code ec;
    return fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

// A fresh directory under base (the system's temporary directory unless
// given), named after the tag, removed with everything in it when the object
// goes, unless kept.
class scratch_dir {
public:
    explicit scratch_dir(const std::string& tag, const fs::path& base = fs::temp_directory_path()) {
        const std::string pattern = (base / (tag + ".XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("no temporary directory");
        path_ = name.data();
    }
    ~scratch_dir() {
        if (keep_) return;
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    scratch_dir(const scratch_dir&) = delete;
    scratch_dir& operator=(const scratch_dir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

    // Leaves the directory behind, for a developer to look at a failure.
    void keep() { keep_ = true; }

private:
    fs::path path_;
    bool keep_ = false;
};

// Writes the bytes as the whole file, making its directory first.
inline void write_file(const fs::path& p, const std::string& bytes) {
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of a file; none when it cannot be read.
inline std::optional<std::string> try_read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The bytes of a file; empty when it cannot be read.
inline std::string read_file(const fs::path& p) { return try_read_file(p).value_or(std::string()); }

}  // namespace test_support
