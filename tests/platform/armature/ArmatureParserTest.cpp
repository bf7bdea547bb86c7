/*
 * Checks the armature parser from both sides: one well-formed document is read back field by
 * field, and a table of malformed ones must each be refused. The parser takes the JSON text and
 * the file's path, and returns a result holding either the parsed file or an error text. The good
 * case then goes down by name, from file to armature to movement, and reads frames and events by
 * index.
 */
#include "platform/armature/detail/ArmatureParser.h"

#include <gtest/gtest.h>

namespace platform::detail {
namespace {

TEST(ArmatureParser, ReadsMovementsFramesAndEvents)
{
    const auto result = parseArmatureFile(R"({
      "version": 1,
      "sheet": "tuzi.plist",
      "armatures": [{
        "name": "tuzi",
        "movements": [
          {"name": "daiji", "duration": 0.9, "loop": true,
           "frames": [{"picture": "a.png"}, {"picture": "b.png", "x": 2, "y": -3}, {"picture": "c.png"}]},
          {"name": "kaixin", "duration": 1,
           "frames": [{"picture": "a.png", "at": 0}, {"picture": "b.png", "at": 0.75}],
           "events": [{"at": 0.5, "name": "jump"}]}
        ]
      }]
    })", "anim/animation/6001_card/tuzi.arm.json");
    // Stops the test here on a refusal, since the next line dereferences the file; the parser's
    // reason is printed.
    ASSERT_TRUE(result.file) << result.error;
    const auto& file = *result.file;
    // The sheet name is resolved against the directory of the path passed in, so "tuzi.plist"
    // gains the "anim/animation/6001_card/" prefix.
    EXPECT_EQ(file.sheet, "anim/animation/6001_card/tuzi.plist") << "beside the file";
    const auto* tuzi = file.findArmature("tuzi");
    ASSERT_NE(tuzi, nullptr);
    const auto* daiji = tuzi->findMovement("daiji");
    ASSERT_NE(daiji, nullptr);
    EXPECT_TRUE(daiji->loop);
    ASSERT_EQ(daiji->frames.size(), 3u);
    // Three frames without "at" over 0.9 s get 0.9 / 3 = 0.3 s each, so they start at 0, 0.3 and
    // 0.6.
    EXPECT_DOUBLE_EQ(daiji->frames[1].at, 0.3) << "untimed frames share the movement evenly";
    EXPECT_DOUBLE_EQ(daiji->frames[2].at, 0.6);
    EXPECT_EQ(daiji->frames[1].x, 2);
    EXPECT_EQ(daiji->frames[1].y, -3);
    const auto* kaixin = tuzi->findMovement("kaixin");
    EXPECT_FALSE(kaixin->loop) << "movements run once unless told";
    // A given time wins over even sharing, which would put the second of two frames at 0.5.
    EXPECT_DOUBLE_EQ(kaixin->frames[1].at, 0.75);
    ASSERT_EQ(kaixin->events.size(), 1u);
    EXPECT_EQ(kaixin->events[0].name, "jump");
    // An unknown name gives null, so callers must check before use.
    EXPECT_EQ(tuzi->findMovement("none"), nullptr);
    EXPECT_EQ(file.findArmature("none"), nullptr);
}

struct BrokenArmature {
    const char* name;
    const char* json;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace;
// failures then show the case name instead of raw bytes.
void PrintTo(const BrokenArmature& c, std::ostream* os) { *os << c.name; }

class BrokenArmatures : public ::testing::TestWithParam<BrokenArmature> {};

TEST_P(BrokenArmatures, AreRefusedWithAReason)
{
    const auto result = parseArmatureFile(GetParam().json, "anim/x.arm.json");
    // Only the presence of a reason is checked, not its wording, so a new case must be valid apart
    // from its one fault or it may pass for another reason.
    EXPECT_FALSE(result.file);
    EXPECT_FALSE(result.error.empty());
}

// Joins adjacent string literals, so the body must itself be a literal; commas inside a raw string
// do not split the macro argument.
#define MOVE(body) R"({"version": 1, "armatures": [{"name": "a", "movements": [)" body "]}]}"

// The name becomes the test's suffix, so it must be unique and use only letters and digits.
INSTANTIATE_TEST_SUITE_P(All, BrokenArmatures,
    ::testing::Values(
        BrokenArmature{"NotJson", "{"},
        BrokenArmature{"NotObject", "[]"},
        BrokenArmature{"NoVersion", R"({"armatures": []})"},
        BrokenArmature{"OtherVersion", R"({"version": 2, "armatures": []})"},
        BrokenArmature{"NoArmatures", R"({"version": 1})"},
        BrokenArmature{"ArmatureWithoutName", R"({"version": 1, "armatures": [{"movements": []}]})"},
        BrokenArmature{"TwoArmaturesOneName", R"({"version": 1, "armatures": [{"name": "a", "movements": []}, {"name": "a", "movements": []}]})"},
        BrokenArmature{"NoDuration", MOVE(R"({"name": "m"})")},
        BrokenArmature{"NegativeDuration", MOVE(R"({"name": "m", "duration": -1})")},
        BrokenArmature{"DurationText", MOVE(R"({"name": "m", "duration": "1"})")},
        BrokenArmature{"LoopNotBool", MOVE(R"({"name": "m", "duration": 1, "loop": 1})")},
        BrokenArmature{"TwoMovementsOneName", MOVE(R"({"name": "m", "duration": 1}, {"name": "m", "duration": 2})")},
        BrokenArmature{"FrameWithoutPicture", MOVE(R"({"name": "m", "duration": 1, "frames": [{"at": 0}]})")},
        BrokenArmature{"FramesOutOfOrder", MOVE(R"({"name": "m", "duration": 1, "frames": [{"picture": "a", "at": 0.5}, {"picture": "b", "at": 0.2}]})")},
        BrokenArmature{"FramePastTheEnd", MOVE(R"({"name": "m", "duration": 1, "frames": [{"picture": "a", "at": 2}]})")},
        BrokenArmature{"FrameOffsetText", MOVE(R"({"name": "m", "duration": 1, "frames": [{"picture": "a", "x": "1"}]})")},
        BrokenArmature{"EventWithoutTime", MOVE(R"({"name": "m", "duration": 1, "events": [{"name": "e"}]})")},
        BrokenArmature{"EventPastTheEnd", MOVE(R"({"name": "m", "duration": 1, "events": [{"name": "e", "at": 1.5}]})")},
        BrokenArmature{"FramesNotList", MOVE(R"({"name": "m", "duration": 1, "frames": {}})")}),
    [](const auto& info) { return std::string(info.param.name); });

#undef MOVE

} // namespace
} // namespace platform::detail
