/*
 * Runs sprites, the shared frame cache and frame animations against files written to a temporary
 * resource root. Sheets go into SpriteFrameCache under their path, their frames are then found by
 * name, and a sprite takes a picture from there or from a plain file. The cache is a singleton, so
 * both fixtures reset it before and after each test. The animation tests also need a running
 * scene, whose frames they step by hand to check which picture shows at which time.
 */
#include "platform/sprite/Sprite.h"

#include <gtest/gtest.h>

#include "platform/sprite/Animate.h"
#include "platform/sprite/SpriteFrameCache.h"
#include "platform/testing/Harness.h"
#include "tests/platform/sprite/TempResources.h"

namespace platform {
namespace {

// Builds a format 2 sheet with the named frames side by side. Each is 20 by 30 in the texture and
// 24 by 32 untrimmed, so a test can tell which of the two sizes it was given.
std::string sheetXml(const std::string& texture, const std::vector<std::string>& frames)
{
    std::string body;
    int x = 0;
    for (const auto& name : frames) {
        body += "<key>" + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
            ",0},{20,30}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
            "<key>sourceSize</key><string>{24,32}</string></dict>";
        // Moves on by one frame width: the first frame starts at x 0, the second at 20.
        x += 20;
    }
    return R"(<?xml version="1.0"?><plist version="1.0"><dict><key>frames</key><dict>)" + body +
        R"(</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>)" +
        texture + "</string></dict></dict></plist>";
}

class SpriteFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpriteFrameCache::getInstance().reset();
        // The only picture written. The textures named by the two sheets have no file, so these
        // tests count on a sheet loading without one.
        res.writePng("tex/a.png", 40, 50);
        res.write("tex/sheet.plist", sheetXml("sheet.png", {"one.png", "two.png"}));
        // Shares two.png with the first sheet on purpose, for the test in which one sheet hides
        // the other's frame.
        res.write("tex/other.plist", sheetXml("other.png", {"two.png", "three.png"}));
    }
    void TearDown() override { SpriteFrameCache::getInstance().reset(); }

    // Sets the resource root when constructed, so it is in place before SetUp writes files, and it
    // removes them after TearDown.
    testing::TempResources res;
    testing::LogCapture log;
    SpriteFrameCache& cache = SpriteFrameCache::getInstance();
};

TEST_F(SpriteFiles, SmallestUse)
{
    auto sprite = Sprite::create("tex/a.png");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 50)) << "size from the PNG header";
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getTexturePath(), "tex/a.png");
}

TEST_F(SpriteFiles, SheetFrameByNameMeasuresUntrimmed)
{
    // Before the sheet is loaded the name is neither a file nor a cached frame: no sprite, and
    // exactly one error line.
    log.expectError("one.png");
    EXPECT_FALSE(Sprite::create("one.png"));
    EXPECT_EQ(log.count(LogLevel::Error, "one.png"), 1u);

    ASSERT_TRUE(cache.addSpriteFrames("tex/sheet.plist"));
    auto sprite = Sprite::create("one.png");
    ASSERT_TRUE(sprite);
    // The sprite measures as the untrimmed 24 by 32, while its texture rectangle covers only the
    // stored 20 by 30.
    EXPECT_EQ(sprite->getContentSize(), Size(24, 32));
    EXPECT_EQ(sprite->getTexturePath(), "tex/sheet.png");
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 20, 30));
}

TEST_F(SpriteFiles, FlipsAndGreyAreDrawingFlagsOnly)
{
    auto sprite = Sprite::create("tex/a.png");
    ASSERT_TRUE(sprite);
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    sprite->setRenderMode(SpriteRenderMode::Grey);
    EXPECT_EQ(sprite->getContentSize(), Size(40, 50));
    EXPECT_EQ(sprite->getScaleX(), 1.0f) << "a flip is not a mirroring scale";
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::Grey);
    sprite->setRenderMode(SpriteRenderMode::Plain);
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::Plain);
}

TEST_F(SpriteFiles, SetFrameByNameKeepsPictureOnFailure)
{
    auto sprite = Sprite::create("tex/a.png");
    log.expectError("nope.png");
    // A failed change returns false and leaves the old picture in place, so the sprite stays
    // drawable.
    EXPECT_FALSE(sprite->setSpriteFrame("nope.png"));
    EXPECT_EQ(sprite->getTexturePath(), "tex/a.png");
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << log.dump();
}

TEST_F(SpriteFiles, SheetsAreReferenceCounted)
{
    ASSERT_TRUE(cache.addSpriteFrames("tex/sheet.plist"));
    // Loading a sheet again only adds a reference; each add needs its own remove before the frames
    // go.
    ASSERT_TRUE(cache.addSpriteFrames("tex/sheet.plist"));
    EXPECT_EQ(cache.getSheetReferences("tex/sheet.plist"), 2);

    cache.removeSpriteFrames("tex/sheet.plist");
    EXPECT_TRUE(cache.hasSpriteFrame("one.png")) << "one reference left";
    cache.removeSpriteFrames("tex/sheet.plist");
    EXPECT_FALSE(cache.hasSpriteFrame("one.png"));
    EXPECT_FALSE(cache.isSheetLoaded("tex/sheet.plist"));
    cache.removeSpriteFrames("tex/sheet.plist"); // not loaded: ignored
    // The surplus remove must not push the count below zero, or a later add would leave the sheet
    // at zero.
    EXPECT_EQ(cache.getSheetReferences("tex/sheet.plist"), 0);
}

TEST_F(SpriteFiles, LiveSpriteKeepsItsTextureAfterTheSheetGoes)
{
    ASSERT_TRUE(cache.addSpriteFrames("tex/sheet.plist"));
    auto sprite = Sprite::create("one.png");
    // A weak pointer watches the texture without keeping it alive. After the sheet is removed the
    // sprite is the last owner, so resetting the sprite must free it.
    std::weak_ptr<const Texture> texture = sprite->getTexture();
    cache.removeSpriteFrames("tex/sheet.plist");
    ASSERT_FALSE(texture.expired());
    EXPECT_EQ(sprite->getTexturePath(), "tex/sheet.png");
    sprite.reset();
    EXPECT_TRUE(texture.expired()) << "nothing else may hold a removed sheet's texture";
}

TEST_F(SpriteFiles, ExistsCountsCachedFramesWhileLoaded)
{
    EXPECT_FALSE(Files::exists("one.png"));
    ASSERT_TRUE(cache.addSpriteFrames("tex/sheet.plist"));
    // The general lookup also asks the frame cache, so code can test a picture name without
    // knowing whether it is a file or a sheet frame.
    EXPECT_TRUE(Files::exists("one.png"));
    EXPECT_FALSE(Files::fileExists("one.png")) << "the hook must not fake real files";
    cache.removeSpriteFrames("tex/sheet.plist");
    EXPECT_FALSE(Files::exists("one.png"));
}

TEST_F(SpriteFiles, LaterSheetShadowsAFrameNameUntilItGoes)
{
    ASSERT_TRUE(cache.addSpriteFrames("tex/sheet.plist"));
    ASSERT_TRUE(cache.addSpriteFrames("tex/other.plist"));
    // Both sheets define two.png and the one added later wins. Removing it must bring the earlier
    // entry back, not erase the name.
    EXPECT_EQ(cache.getSpriteFrame("two.png")->texture->path, "tex/other.png");
    cache.removeSpriteFrames("tex/other.plist");
    ASSERT_TRUE(cache.hasSpriteFrame("two.png"));
    EXPECT_EQ(cache.getSpriteFrame("two.png")->texture->path, "tex/sheet.png");
    EXPECT_FALSE(cache.hasSpriteFrame("three.png"));
}

TEST_F(SpriteFiles, MissingOrBrokenSheetTakesNoReference)
{
    // The frames key has no value after it, so the file exists but cannot be parsed.
    res.write("tex/broken.plist", "<plist><dict><key>frames</key></dict></plist>");
    log.expectError("missing.plist");
    log.expectError("broken.plist");
    EXPECT_FALSE(cache.addSpriteFrames("tex/missing.plist"));
    EXPECT_FALSE(cache.addSpriteFrames("tex/broken.plist"));
    EXPECT_EQ(log.count(LogLevel::Error, "broken.plist"), 1u) << log.dump();
    EXPECT_FALSE(cache.isSheetLoaded("tex/missing.plist"));
    EXPECT_FALSE(cache.isSheetLoaded("tex/broken.plist"));
}

class AnimateTest : public platform::testing::HeadlessTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so the cache is reset while the
        // headless platform is still there.
        HeadlessTest::SetUp();
        SpriteFrameCache::getInstance().reset();
        res.write("tex/sheet.plist", sheetXml("sheet.png", {"f1.png", "f2.png"}));
        res.writePng("tex/f3.png", 8, 8);
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(SpriteFrameCache::getInstance().addSpriteFrames("tex/sheet.plist"));
    }
    void TearDown() override
    {
        SpriteFrameCache::getInstance().reset();
        HeadlessTest::TearDown();
    }

    testing::TempResources res;
};

TEST_F(AnimateTest, ShowsEachFrameInTurnAndKeepsTheLast)
{
    // Sheet frames and a plain file mix; 0.1 s a frame, twice: 36 frames in all.
    auto animation = Animation::createWithNames({"f1.png", "f2.png", "tex/f3.png"}, 0.1f, 2);
    ASSERT_TRUE(animation);
    // Three frames of 0.1 s, played twice.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.6f);
    auto scene = startScene();
    auto sprite = Sprite::create("tex/f3.png");
    scene->addChild(sprite);
    runAction(*sprite, Animate::create(animation));

    // Read anew at each call, because the action replaces the sprite's frame as it runs.
    const auto shown = [&] { return sprite->getSpriteFrame()->name; };
    const auto running = [&] { return director().getActionManager().getRunningActionCount(*sprite); };
    EXPECT_EQ(shown(), "tex/f3.png") << "nothing changes inside the call that runs it";
    runFrames(1);
    EXPECT_EQ(shown(), "f1.png");
    runFrames(6);
    EXPECT_EQ(shown(), "f2.png") << "frame 7 is 0.1166 s in";
    // Frame 13 is about 0.217 s in, inside the third picture's span from 0.2 to 0.3 s.
    runFrames(6);
    EXPECT_EQ(shown(), "tex/f3.png");
    // Frame 19 is about 0.317 s in, just past the end of the first loop at 0.3 s.
    runFrames(6);
    EXPECT_EQ(shown(), "f1.png") << "second loop";
    // That makes 35 frames, about 0.583 s: one short of the end, so the action must still be
    // running.
    runFrames(16);
    EXPECT_EQ(running(), 1u);
    runFrames(1);
    EXPECT_EQ(running(), 0u) << "ends at 0.6 s, frame 36";
    EXPECT_EQ(shown(), "tex/f3.png");
    runFrames(10);
    EXPECT_EQ(shown(), "tex/f3.png") << "the last frame is kept";
}

TEST_F(AnimateTest, MissingFrameRefusesTheWholeAnimation)
{
    log().expectError("f9.png");
    // One missing name gives no animation at all instead of a shorter one. The empty list below is
    // refused too, with its own error.
    EXPECT_FALSE(Animation::createWithNames({"f1.png", "f9.png"}, 0.1f));
    EXPECT_EQ(log().count(LogLevel::Error, "f9.png"), 1u);
    log().expectError("no frames");
    EXPECT_FALSE(Animation::createWithNames({}, 0.1f));
}

} // namespace
} // namespace platform
