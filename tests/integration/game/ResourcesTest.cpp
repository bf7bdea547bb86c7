// Where the game finds its res/ folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/app/Resources.h"
#include "platform/testing/TempDataDir.h"

namespace game::run {
namespace {

namespace fs = std::filesystem;

// Calls findResources on throwaway folders under one temporary root and checks both halves of its
// answer: the root it picked, and the problem text when it picked none. A non-empty first argument
// is final, even when it is unusable, while an empty one leaves the choice to the candidates in
// their order.
TEST(Resources, TheVariableAloneOrTheFirstUsableCandidate)
{
    platform::testing::TempDataDir dir("resources");
    const fs::path good = dir.root() / "good";
    const fs::path other = dir.root() / "other";
    const fs::path empty = dir.root() / "empty";
    // A folder qualifies by holding config/, which may itself be empty, as it is here.
    fs::create_directories(good / "config");
    fs::create_directories(other / "config");
    fs::create_directories(empty);
    const fs::path missing = dir.root() / "missing";

    EXPECT_EQ(findResources(good.string(), {other}).root, good);
    // missing and empty are passed over; other and good both qualify, and other wins by coming
    // first.
    EXPECT_EQ(findResources("", {missing, empty, other, good}).root, other);

    const auto named = findResources(missing.string(), {good});
    EXPECT_TRUE(named.root.empty()) << "a mistyped setting is not passed over";
    EXPECT_EQ(named.problem, "the resource folder " + missing.string() + " (from LUMBROOK_RES_DIR) is missing");
    EXPECT_EQ(findResources(empty.string(), {}).problem,
              "the resource folder " + empty.string() + " (from LUMBROOK_RES_DIR) holds no config/ folder");

    const auto none = findResources("", {missing, empty});
    EXPECT_TRUE(none.root.empty());
    EXPECT_EQ(none.problem, "no resource folder found (" + missing.string() + " is missing, " + empty.string()
                                + " holds no config/ folder); set LUMBROOK_RES_DIR to the game's res/ folder");
}

} // namespace
} // namespace game::run
