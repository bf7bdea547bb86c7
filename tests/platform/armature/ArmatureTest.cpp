/*
 * Plays small armature movements against a stepped frame clock and checks on which frame the
 * movement events arrive. The fixture writes the data and pictures to temporary resources and
 * starts a scene, and make() hooks a recorder to the armature it builds, which appends to seen. A
 * test usually notes now(), calls play(), steps frames with runFor() or runFrames(), then compares
 * the frames in seen with the noted one. Time runs at 60 frames a second, so seconds in the data
 * turn into exact frame counts.
 */
#include "platform/armature/Armature.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/sprite/SpriteFrameCache.h"
#include "platform/testing/Harness.h"
#include "tests/platform/sprite/TempResources.h"

namespace platform {
namespace {

// The frames expected by the tests follow from these numbers: 0.5 s is 30 frames, 0.25 s is 15,
// and the event at 0.1 s falls on the 6th. The two pictures of "start" share its duration equally,
// so the second shows from 0.25 s on.
constexpr const char* kFigure = R"({
  "version": 1,
  "armatures": [{
    "name": "fig",
    "movements": [
      {"name": "start", "duration": 0.5,
       "frames": [{"picture": "anim/animation/test_db/a.png"}, {"picture": "anim/animation/test_db/b.png", "x": 4, "y": 6}],
       "events": [{"at": 0.1, "name": "hit"}]},
      {"name": "wait", "duration": 0.25, "loop": true},
      {"name": "zero", "duration": 0}
    ]
  }]
})";

struct Seen {
    // The absolute frame count when the callback ran, not an offset from play().
    std::uint64_t frame;
    ArmatureMovementEvent event;
    std::string movement;
};

class ArmatureTest : public platform::testing::HeadlessTest {
protected:
    void SetUp() override
    {
        HeadlessTest::SetUp();
        // The armature cache is static state, so it is emptied before the new files are used;
        // otherwise data loaded by an earlier test could answer here.
        Armature::resetCache();
        res.write("anim/animation/test_db/fig.arm.json", kFigure);
        // This one sits directly under anim/ while fig sits under anim/animation/, which gives
        // name resolution both places to find.
        res.write("anim/solo/solo.arm.json", R"({"version": 1, "armatures": [{"name": "solo", "movements": []}]})");
        res.writePng("anim/animation/test_db/a.png", 30, 40);
        res.writePng("anim/animation/test_db/b.png", 32, 42);
        scene = startScene();
    }
    void TearDown() override
    {
        Armature::resetCache();
        SpriteFrameCache::getInstance().reset();
        HeadlessTest::TearDown();
    }

    // The callback keeps this, so an armature recorded here must not be stepped once the fixture
    // is gone.
    void record(Armature& armature)
    {
        armature.setMovementEventCallback([this](Armature&, ArmatureMovementEvent e, const std::string& m) {
            seen.push_back({now(), e, m});
        });
    }
    // The recorder goes on before the armature joins the scene, so no event can be missed. The
    // result of create() is dereferenced unchecked: it has to be an object even for a missing
    // file, which the MissingData cases rely on.
    ArmaturePtr make(std::string_view file = "test_db/fig", std::string_view name = "fig")
    {
        auto armature = Armature::create(file, name);
        record(*armature);
        scene->addChild(armature);
        return armature;
    }
    std::uint64_t now() { return director().getFrameCount(); }
    std::size_t countOf(ArmatureMovementEvent e) const
    {
        return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [e](const Seen& s) { return s.event == e; }));
    }

    testing::TempResources res;
    ScenePtr scene;
    std::vector<Seen> seen;
};

TEST_F(ArmatureTest, PlayStartsNextFrameAndEndsAfterItsDuration)
{
    auto armature = make();
    const auto played = now();
    armature->play("start");
    EXPECT_TRUE(seen.empty()) << "nothing happens inside play()";
    runFor(1.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event, ArmatureMovementEvent::Start);
    EXPECT_EQ(seen[0].frame, played + 1);
    EXPECT_EQ(seen[1].event, ArmatureMovementEvent::End);
    EXPECT_EQ(seen[1].frame, played + 30) << "0.5 s is 30 frames";
    EXPECT_EQ(seen[1].movement, "start");
    EXPECT_FALSE(armature->isPlaying());
    // The numeric values are pinned as well, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(ArmatureMovementEvent::Start), 0);
    EXPECT_EQ(static_cast<int>(ArmatureMovementEvent::End), 1);
    EXPECT_EQ(static_cast<int>(ArmatureMovementEvent::EndLoop), 2);
}

TEST_F(ArmatureTest, LoopingNeverReportsEnd)
{
    auto armature = make();
    armature->play("wait"); // loops by its data
    runFor(2.0);
    EXPECT_EQ(countOf(ArmatureMovementEvent::Start), 1u);
    EXPECT_EQ(countOf(ArmatureMovementEvent::EndLoop), 8u) << "0.25 s loops over 2 s";
    EXPECT_EQ(countOf(ArmatureMovementEvent::End), 0u);

    // Clearing leaves only the events of the second play(), which replaces the still looping
    // "wait". One second of a 0.5 s movement gives two loops.
    seen.clear();
    armature->play("start", true); // a once-movement told to loop
    runFor(1.0);
    EXPECT_EQ(countOf(ArmatureMovementEvent::EndLoop), 2u);
    EXPECT_EQ(countOf(ArmatureMovementEvent::End), 0u);
    EXPECT_TRUE(armature->isPlaying());
}

TEST_F(ArmatureTest, ZeroLengthEndsOnTheNextFrame)
{
    auto armature = make();
    const auto played = now();
    armature->play("zero");
    EXPECT_TRUE(seen.empty());
    runFrames(1);
    // Start and End share one frame, in that order, and that frame is the one after play().
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event, ArmatureMovementEvent::Start);
    EXPECT_EQ(seen[1].event, ArmatureMovementEvent::End);
    EXPECT_EQ(seen[1].frame, played + 1);
}

struct MissingCase {
    const char* name;
    const char* file;
    const char* armature;
    const char* movement;
    const char* logged;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MissingCase.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class MissingData : public ArmatureTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingData, IsLoggedAndStillEndsAfterTheFallback)
{
    Armature::setFallbackSeconds(0.1);
    const auto& c = GetParam();
    // Announced before make(), because the error may be logged as early as the creation of the
    // armature.
    log().expectError(c.logged);
    auto armature = make(c.file, c.armature);
    const auto played = now();
    armature->play(c.movement);
    armature->play(c.movement); // played again: still one log line
    EXPECT_TRUE(seen.empty()) << "not inside the call";
    runFor(0.5);
    EXPECT_EQ(log().count(LogLevel::Error, c.logged), 1u) << log().dump();
    // Two play() calls before the first step still give a single Start and a single End. The
    // fallback of 0.1 s is 6 frames at 60 a second.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].event, ArmatureMovementEvent::Start);
    EXPECT_EQ(seen[1].event, ArmatureMovementEvent::End);
    EXPECT_EQ(seen[1].frame, played + 6) << "0.1 s fallback";
    EXPECT_EQ(seen[1].movement, c.movement);
}

// Each case gets one lookup step further before it fails: the file, then the armature in it, then
// the movement in that armature. The last argument names the tests, and GoogleTest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(All, MissingData,
    ::testing::Values(MissingCase{"NoFile", "nowhere/ghost", "ghost", "start", "nowhere/ghost"},
        MissingCase{"NoArmatureInFile", "test_db/fig", "other", "start", "no armature \"other\""},
        MissingCase{"NoMovement", "test_db/fig", "fig", "dance", "no movement \"dance\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArmatureTest, PlayingFromTheEndCallbackStartsOnALaterFrame)
{
    auto armature = make();
    armature->setMovementEventCallback([&](Armature& a, ArmatureMovementEvent e, const std::string& m) {
        seen.push_back({now(), e, m});
        if (e == ArmatureMovementEvent::End && m == "start")
            a.play("wait");
    });
    armature->play("start");
    runFor(0.5);
    // The 30 frames just run include the End and the play() made from it, yet no Start for "wait"
    // has come: it has to wait for the next frame even when asked for inside a callback.
    ASSERT_EQ(seen.size(), 2u);
    runFrames(1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].movement, "wait");
    EXPECT_EQ(seen[2].event, ArmatureMovementEvent::Start);
    EXPECT_EQ(seen[2].frame, seen[1].frame + 1);
}

TEST_F(ArmatureTest, SpeedScaleShortensTheMovement)
{
    auto armature = make();
    // At double speed 0.5 s of movement takes 0.25 s, which is 15 frames.
    armature->setSpeedScale(2.0f);
    const auto played = now();
    armature->play("start");
    runFor(0.5);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].frame, played + 15);
}

TEST_F(ArmatureTest, NoTimePassesOutsideARunningScene)
{
    auto armature = Armature::create("test_db/fig", "fig");
    record(*armature);
    armature->play("start");
    // Sixty frames pass while the armature has no scene, and none of them count: after addChild()
    // the movement still takes its full 30 frames.
    runFor(1.0);
    EXPECT_TRUE(seen.empty());
    scene->addChild(armature);
    const auto added = now();
    runFor(1.0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].frame, added + 1);
    EXPECT_EQ(seen[1].frame, added + 30);
}

TEST_F(ArmatureTest, RemovedInsideItsOwnCallbackIsSafe)
{
    // The inner block drops the test's own pointer, so the scene is left holding the armature.
    // Once the Start callback removes it, nothing should keep it alive, and watch proves that
    // without owning it.
    std::weak_ptr<Armature> watch;
    {
        auto armature = make();
        armature->setMovementEventCallback([&](Armature& a, ArmatureMovementEvent e, const std::string&) {
            seen.push_back({now(), e, ""});
            if (e == ArmatureMovementEvent::Start)
                a.removeFromParent(true);
        });
        armature->play("start");
        watch = armature;
    }
    runFor(1.0);
    EXPECT_EQ(seen.size(), 1u) << "cleaned up: no END";
    EXPECT_TRUE(watch.expired());
}

TEST_F(ArmatureTest, ShowsTheCurrentPictureAndFiresFrameEvents)
{
    auto armature = make();
    std::vector<std::pair<std::uint64_t, std::string>> events;
    armature->setFrameEventCallback([&](Armature&, const std::string& m, const std::string& e) {
        events.emplace_back(now(), m + "/" + e);
    });
    const auto played = now();
    armature->play("start");
    runFrames(1);
    ASSERT_NE(armature->getDisplay(), nullptr);
    EXPECT_EQ(armature->getDisplay()->getTexturePath(), "anim/animation/test_db/a.png");
    EXPECT_EQ(armature->getDisplay()->getContentSize(), Size(30, 40));
    // Together with the single frame above this makes 16 frames, about 0.267 s, just past the
    // switch of pictures at 0.25 s.
    runFor(0.25);
    EXPECT_EQ(armature->getDisplay()->getTexturePath(), "anim/animation/test_db/b.png") << "second half";
    EXPECT_EQ(armature->getDisplay()->getPosition(), Vec2(4, 6));
    runFor(1.0);
    EXPECT_EQ(armature->getDisplay()->getTexturePath(), "anim/animation/test_db/b.png") << "last picture stays";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, played + 6);
    EXPECT_EQ(events[0].second, "start/hit");
}

// A name may come with or without its anim/ directories and with another extension, which is
// replaced by .arm.json. "test_db/fig" is found under anim/animation/, "solo/solo" directly under
// anim/.
TEST_F(ArmatureTest, GameNamesResolveUnderAnim)
{
    EXPECT_EQ(Armature::resolveFile("test_db/fig"), "anim/animation/test_db/fig.arm.json");
    EXPECT_EQ(Armature::resolveFile("anim/animation/test_db/fig.xml"), "anim/animation/test_db/fig.arm.json");
    EXPECT_EQ(Armature::resolveFile("anim/solo/solo.ExportJson"), "anim/solo/solo.arm.json");
    EXPECT_EQ(Armature::resolveFile("solo/solo"), "anim/solo/solo.arm.json");
    EXPECT_EQ(Armature::resolveFile("test_db/fig.arm.json"), "anim/animation/test_db/fig.arm.json");
    EXPECT_EQ(Armature::resolveFile("ghost/ghost"), "");
    auto solo = Armature::create("anim/solo/solo.ExportJson");
    EXPECT_NE(solo->getData(), nullptr) << "the name defaults to the file's own";
    EXPECT_EQ(solo->getArmatureName(), "solo");
}

} // namespace
} // namespace platform
