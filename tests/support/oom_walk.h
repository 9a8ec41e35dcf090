// Running a converter out of memory at each of its allocations in turn, and
// checking what each run shows rather than which allocation comes when.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "convert_fixture.h"

namespace convert_test {

// One line of a definition, as its error report shows it, and the
// out-of-memory messages the language gives for what the line defines.
struct oom_line {
    std::string shown;
    std::vector<std::string> messages;
};

// What one run in a child process did.
struct oom_outcome {
    int status = -1;  // as wait() gives it
    std::string transcript;

    bool operator==(const oom_outcome&) const = default;
};

// Runs child(n) in a child process: it starts the program as the tool's main
// does, makes the n-th allocation of the conversion fail (0: none), and
// ends the process with the program's status.
template <class Child>
oom_outcome oom_run(Child child, int n) {
    oom_outcome o;
    EXPECT_EXIT(
        {
            plat_test_reset();
            plat_test_transcript_at_exit();
            std::exit(child(n));
        },
        [&](int status) {
            o.status = status;
            return true;
        },
        testing::Truly([&](const std::string& t) {
            o.transcript = t;
            return true;
        }));
    return o;
}

// Fails the first, second, ... allocation of a conversion until a run gets
// as far as the run without a failure does (a success, or the definition's
// own error); a few more countdowns must then do the same, so that nothing
// after that point is reported first. Every run on the way must end with
// status 1, leave nothing in dir but the inputs, and report one of the
// messages of the line it stopped on. Answers the message of each of these
// runs, in countdown order.
template <class Child>
std::vector<std::string> oom_walk(Child child, const std::string& banner, const std::vector<oom_line>& lines,
                               const std::filesystem::path& dir, const std::set<std::string>& inputs) {
    std::map<std::string, std::string> reports;  // transcript -> message
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const std::string& m : lines[i].messages)
            reports[banner + report(m, static_cast<int>(i + 1), lines[i].shown)] = m;

    const auto clean = [&] {
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (inputs.count(e.path().filename().string()) == 0) std::filesystem::remove(e.path());
    };
    clean();
    const oom_outcome unfailed = oom_run(child, 0);
    const std::set<std::string> left = entries(dir);

    std::vector<std::string> seen;
    constexpr int most = 1000;  // far more allocations than a small definition needs
    int n = 1;
    for (;; ++n) {
        if (n == most) {
            ADD_FAILURE() << "no run got as far as the run without a failure";
            return seen;
        }
        SCOPED_TRACE("allocation " + std::to_string(n));
        clean();
        const oom_outcome o = oom_run(child, n);
        if (o == unfailed) break;
        EXPECT_TRUE(testing::ExitedWithCode(1)(o.status)) << "wait status " << o.status;
        const auto it = reports.find(o.transcript);
        if (it == reports.end())
            ADD_FAILURE() << "not an out-of-memory report of its line:\n" << o.transcript;
        else
            seen.push_back(it->second);
        EXPECT_EQ(entries(dir), inputs);
    }
    for (int more = n + 1; more <= n + 3; ++more) {
        SCOPED_TRACE("allocation " + std::to_string(more));
        clean();
        EXPECT_EQ(oom_run(child, more), unfailed);
        EXPECT_EQ(entries(dir), left);
    }
    return seen;
}

// Every message the lines list.
inline std::set<std::string> oom_messages(const std::vector<oom_line>& lines) {
    std::set<std::string> all;
    for (const oom_line& l : lines) all.insert(l.messages.begin(), l.messages.end());
    return all;
}

// The messages of a walk, each once.
inline std::set<std::string> oom_seen(const std::vector<std::string>& walk) {
    return {walk.begin(), walk.end()};
}

}  // namespace convert_test
