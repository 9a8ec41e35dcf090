// Shared pieces of the converter tests: a scratch directory per test, file
// helpers, and the console transcript of a run that ends inside a death test.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "plat.h"
#include "plat_test.h"
#include "test_files.h"

namespace convert_test {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::scratch_dir;
using test_support::write_file;

// Names of the entries of a directory (not recursive).
inline std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}


// The report of gen_error once a line has been read: the message, the line
// number and text, the key prompt.
inline std::string report(const std::string& message, int lineno, const std::string& line) {
    return message + "\n  in line " + std::to_string(lineno) + ":\n <" + line +
           ">\nPush any key to continue: \n";
}

// An argument vector that owns its words.
struct args {
    std::vector<std::string> words;
    std::vector<char*> argv;
    explicit args(std::vector<std::string> w) : words(std::move(w)) {
        for (auto& s : words) argv.push_back(s.data());
        argv.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words.size()); }
    char** data() { return argv.data(); }
};

}  // namespace convert_test
