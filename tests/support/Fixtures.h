#pragma once
// Where the tests' fixtures are: the repository's own (tests/data), always present, and the
// shared fixtures written apart from our code beside the checkout, run as a further check when
// present. A test over an absent folder is skipped with the folder named, never failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace lumbrook::test {

struct FixtureRoot {
    /// "own" or "shared": part of the test names.
    const char* name;
    std::string dir;
};

inline FixtureRoot ownFixtures() { return {"own", LUMBROOK_TEST_DATA_DIR}; }
inline FixtureRoot sharedFixtures() { return {"shared", LUMBROOK_FIXTURES_DIR}; }

inline bool present(const FixtureRoot& root) { return std::filesystem::is_directory(root.dir); }

} // namespace lumbrook::test

/// Skips the running test, naming the folder, when the fixture root is absent.
#define LUMBROOK_SKIP_ABSENT_FIXTURES(root)                                                                 \
    do {                                                                                                    \
        if (!::lumbrook::test::present(root))                                                               \
            GTEST_SKIP() << "fixtures absent: " << (root).dir;                                              \
    } while (false)
