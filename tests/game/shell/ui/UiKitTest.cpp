/*
 * Covers the helpers that shell screens share: colours, label fitting and wrapping, rank labels,
 * icon paths, small animations, grey rendering, item bubbles and currency toasts. Pure helpers are
 * called directly, while those that need texts, a scene or input run on the ShellUiTest fixture.
 * Element images and item texts come through replaceable providers, which tests swap for small
 * fakes. Bad input is expected to leave a log line and a harmless result, so many tests check
 * both.
 */
#include "game/shell/ui/UiKit.h"

#include <gtest/gtest.h>

#include "ShellUiTest.h"
#include "game/shell/ui/ShaderUtl.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game::ui {
namespace {

class UiKitTest : public testing::ShellUiTest {};

TEST(ToColor, HexWithOrWithoutHash)
{
    // Each pair of hex digits is one channel, here ff = 255, ef = 239 and 9e = 158; upper and
    // lower case may be mixed, as the third colour shows.
    EXPECT_EQ(toColor("#ffef9e"), (platform::Color3B{255, 239, 158}));
    EXPECT_EQ(toColor("ffef9e"), (platform::Color3B{255, 239, 158}));
    EXPECT_EQ(toColor("#3B80a1"), (platform::Color3B{59, 128, 161}));
}

TEST_F(UiKitTest, BadColourIsLoggedAsBlack)
{
    log().expectError("not a colour");
    log().expectError("stack traceback");
    // Five digits fail on length and zz fails on content; both must end in the same black.
    EXPECT_EQ(toColor("#12345"), (platform::Color3B{0, 0, 0}));
    EXPECT_EQ(toColor("zz0000"), (platform::Color3B{0, 0, 0}));
    EXPECT_TRUE(log().hasError("not a colour"));
}

TEST_F(UiKitTest, TextScaleFitsLongLabelsOnly)
{
    auto label = ttfLabel(20, "a caption that is long");
    const float width = label->getContentSize().width;
    // The cases subtract up to 30 from this width and rely on 1.2 times the width exceeding width
    // + 1, so a very short label would make them meaningless.
    ASSERT_GT(width, 50);
    struct Case {
        double maxSize;
        double base;
        float scale;
    };
    // A label wider than the limit at its base scale shrinks to the limit less 10. With a width of
    // 100, a limit of 80 gives 70 / 100 = 0.7, and a limit of 101 with base 1.2 (120 wide) gives
    // 91 / 100 = 0.91. Rows 2 and 4 already fit, so they keep their base scale.
    const Case cases[] = {
        {width - 20.0, 1, float((width - 30.0) / width)},
        {width + 1.0, 1, 1},
        {width + 1.0, 1.2, float((width - 9.0) / width)},
        {width * 2.0, 1.5, 1.5},
    };
    // One label serves every row, so a result must not build on the scale left by the row before.
    for (const auto& c : cases) {
        textScale(label.get(), c.maxSize, true, c.base);
        EXPECT_NEAR(label->getScale(), c.scale, 1e-5) << c.maxSize << " base " << c.base;
    }
    // The last row left 1.5 here, so a call that wrongly reset the scale to 1 would be noticed.
    const float before = label->getScale();
    textScale(label.get(), std::nullopt, true);
    textScale(label.get(), 100.0, std::nullopt);
    textScale(nullptr, 100.0, true);
    EXPECT_EQ(label->getScale(), before);
    EXPECT_TRUE(log().contains("字体缩放异常"));
}

TEST_F(UiKitTest, RankNodes)
{
    struct Case {
        int rank;
        int fontSize;
        std::string text;
    };
    // 999 is the last rank printed as a number in the large font. 1000 switches to the smaller
    // "rankOut" text with 999 filled in, and 0 means not ranked.
    const Case cases[] = {
        {999, 30, "999"},
        {4, 30, "4"},
        {1000, 20, fillText(getUITx("rankOut").value_or(""), {Value(999)})},
        {0, 20, getUITx("notUpRank").value_or("")},
    };
    for (const auto& c : cases) {
        auto node = getRankNode(c.rank);
        auto* label = dynamic_cast<platform::ui::Text*>(node.get());
        ASSERT_NE(label, nullptr) << c.rank;
        EXPECT_EQ(label->getFontSize(), c.fontSize) << c.rank;
        EXPECT_EQ(label->getString(), c.text) << c.rank;
        // A text missing from the table falls back to "", which an empty label would match, so the
        // expected text must not be empty.
        EXPECT_FALSE(c.text.empty()) << c.rank;
    }
}

// Builds the path straight from the id, so a test can tell that the provider was asked; the true
// marks the image as coming from a sheet.
struct FakeElements : ElementImages {
    ElementImage getElemImgPath(const Value& id) const override
    {
        return {"tileMap_m2/elem/" + toText(id) + ".png", true};
    }
};

TEST_F(UiKitTest, IconPaths)
{
    // Ids work as numbers or as strings, and the unknown 555 falls back to the picture of 201001.
    EXPECT_EQ(getIconFilePath(101001).path, "tex/common/icon/item/diamond.png");
    EXPECT_EQ(getIconFilePath("101002").path, "tex/common/icon/item/coin.png");
    EXPECT_EQ(getIconFilePath(555).path, "tex/common/icon/item/201001.png");

    log().expectError("no element images");
    EXPECT_TRUE(getIconFilePath(301001).path.empty());
    setElementImages(std::make_shared<FakeElements>());
    const auto element = getIconFilePath(301001);
    EXPECT_EQ(element.path, "tileMap_m2/elem/301001.png");
    EXPECT_TRUE(element.fromSheet);
    // The provider outlives the test unless it is removed, and the empty-path check above depends
    // on none being set.
    setElementImages(nullptr);
}

TEST_F(UiKitTest, LabelColourByPart)
{
    const platform::Color3B red{255, 0, 0};
    auto label = ttfLabel(20, "金币不足 x20");
    // Letters are indexed by character, not by byte: these three take nine bytes in UTF-8 but are
    // letters 0 to 2.
    setLabelColor(label.get(), std::string("金币不"), red);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(label->getLetterColor(i), red) << i;
    EXPECT_NE(label->getLetterColor(3), red);

    auto tail = ttfLabel(20, "Stage 12");
    setLabelColor(tail.get(), std::string("12"), red);
    // In "Stage 12" the space is letter 5 and the digits are letters 6 and 7, so colouring must
    // start exactly at the match.
    EXPECT_NE(tail->getLetterColor(5), red);
    EXPECT_EQ(tail->getLetterColor(6), red);
    EXPECT_EQ(tail->getLetterColor(7), red);
    // Past the label's end: skipped, no harm.
    setLabelColor(tail.get(), std::string("12345678910"), red);

    // Letter 0 was never red, so the new colour there shows that the whole label is recoloured,
    // not just the part set before.
    recLabelColor(tail.get(), platform::Color3B{1, 2, 3});
    EXPECT_EQ(tail->getLetterColor(0), (platform::Color3B{1, 2, 3}));
    setLabelColor(nullptr, std::string("x"), red);
    setLabelColor(tail.get(), std::nullopt, red);
    recLabelColor(ttfLabel().get(), red);
    EXPECT_TRUE(log().contains("text is nil"));
    EXPECT_TRUE(log().contains("need set color char is nil"));
    EXPECT_TRUE(log().contains("set color len is 0"));
}

TEST_F(UiKitTest, AnimationWithAMissingFrameGivesNothing)
{
    EXPECT_EQ(animateSprite(0.7f, "tex/common/star_action/", 7, false), nullptr);
    EXPECT_TRUE(log().contains("文件不存在"));
}

TEST_F(UiKitTest, ScaleActionsTakeOneTenthOfASecond)
{
    auto scene = startScene();
    auto node = platform::Node::create();
    scene->addChild(node);
    node->setVisible(false);
    // The node starts hidden, so scaleAcOut must both show it and drop its scale to 0 before
    // growing it; six frames of 1/60 s make the 0.1 s.
    scaleAcOut(*node);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getScale(), 0.0f);
    runFrames(6);
    EXPECT_EQ(node->getScale(), 1.0f);
    // With true the node also leaves its parent when the shrink ends; the two frames beyond six
    // leave room for that removal.
    scaleAcIn(*node, true);
    runFrames(8);
    EXPECT_EQ(node->getParent(), nullptr);
}

TEST(GetAngleByPos, DegreesOfTheDirection)
{
    EXPECT_DOUBLE_EQ(getAngleByPos(platform::Vec2{0, 0}, platform::Vec2{10, 0}), 0.0);
    EXPECT_DOUBLE_EQ(getAngleByPos(platform::Vec2{0, 0}, platform::Vec2{0, 10}), 90.0);
    EXPECT_DOUBLE_EQ(getAngleByPos(platform::Vec2{0, 0}, platform::Vec2{-10, 0}), 180.0);
    // Angles run from -180 to 180 rather than 0 to 360, so down-left is -135, not 225. A missing
    // point gives 0.
    EXPECT_DOUBLE_EQ(getAngleByPos(platform::Vec2{0, 0}, platform::Vec2{-10, -10}), -135.0);
    EXPECT_DOUBLE_EQ(getAngleByPos(std::nullopt, platform::Vec2{1, 1}), 0.0);
}

TEST(ShaderMgr, GreyAndBackIsOnlyALook)
{
    auto b = platform::ui::Button::create();
    auto s = platform::Sprite::create();
    b->addChild(s);
    shaderMgr().setGray(*b);
    // Greying twice must not stack: the single setOriginal below has to restore both the button
    // and its child sprite.
    shaderMgr().setGray(*b);
    EXPECT_EQ(b->getRenderMode(), platform::SpriteRenderMode::Grey);
    EXPECT_EQ(s->getRenderMode(), platform::SpriteRenderMode::Grey);
    EXPECT_TRUE(b->isEnabled());
    shaderMgr().setOriginal(*b);
    EXPECT_EQ(b->getRenderMode(), platform::SpriteRenderMode::Plain);
    EXPECT_EQ(s->getRenderMode(), platform::SpriteRenderMode::Plain);
    shaderMgr().setGraySprite(*s);
    EXPECT_EQ(s->getRenderMode(), platform::SpriteRenderMode::Grey);
    shaderMgr().setOriginalSprite(*s);
    EXPECT_EQ(s->getRenderMode(), platform::SpriteRenderMode::Plain);
}

struct DescBag : BagServices {
    std::string getItemDesc(const Value& id) const override { return "desc of " + toText(id); }
    void bindShowItemNode(const std::shared_ptr<platform::ui::Text>&, const Value&) override {}
};

TEST_F(UiKitTest, ClickIconOpensTheItemTextAboveIt)
{
    auto scene = startScene();
    setBagServices(std::make_shared<DescBag>());
    auto icon = createClickIcon(101002, true);
    EXPECT_FALSE(icon->isPressedActionEnabled());
    icon->setScale9Enabled(true);
    icon->setContentSize({80, 80});
    icon->setName("icon");
    icon->setPosition(300, 400); // above a third of the height: a plain bubble would hang below
    scene->addChild(icon);
    ASSERT_TRUE(tap("icon"));
    auto* bubble = scene->getChildByTag(popupTag::itemTips);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->findByName<platform::ui::Text>("item_tips_text")->getString(), "desc of 101002");
    auto* box = bubble->findByName("item_tips_box");
    // Half the box's height is added, so its lower edge stays put however tall the text makes it.
    // The fixed part is 400 + 8 + 35 - 320 = 123; a box 60 high would sit at 153.
    EXPECT_FLOAT_EQ(box->getPositionY(), 400 + 8 + 35 + box->getContentSize().height / 2 - 320);

    auto plain = createClickIcon(101002, false);
    plain->setScale9Enabled(true);
    plain->setContentSize({80, 80});
    plain->setName("plain");
    plain->setPosition(700, 100);
    // The first bubble has to go, or the lookup after tapping the plain icon would find it.
    bubble->removeFromParent();
    scene->addChild(plain);
    ASSERT_TRUE(tap("plain"));
    EXPECT_EQ(scene->getChildByTag(popupTag::itemTips), nullptr);
}

TEST_F(UiKitTest, WideLabelWrapsFromWhereItsTopWas)
{
    auto label = ttfLabel(20, "a fairly long line of text that needs wrapping");
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(100, 200);
    // Measured before wrapping, because the extra lines change the height that the final check
    // needs.
    const platform::Size before = label->getContentSize();
    textAutoLf(label.get(), 30, 120);
    EXPECT_GT(label->getLines().size(), 1u);
    EXPECT_LE(label->getContentSize().width, 120 + 1);
    EXPECT_EQ(label->getAnchorPoint(), (platform::Vec2{0, 1}));
    // The anchor moves to the top left, so y becomes the old top edge. Centred on 200 with a
    // height of 24, the label's top was at 212, and that is the new y.
    EXPECT_EQ(label->getPosition(), (platform::Vec2{30, 200 + before.height / 2}));

    auto narrow = ttfLabel(20, "ok");
    narrow->setPosition(5, 5);
    textAutoLf(narrow.get(), 30, 120);
    EXPECT_EQ(narrow->getPosition(), (platform::Vec2{5, 5}));
    // A label that already fits keeps its place and gets no wrap width at all.
    EXPECT_EQ(narrow->getWrapWidth(), 0);
}

TEST_F(UiKitTest, CurrencyToasts)
{
    startScene();
    item_tips_supr(12345);
    EXPECT_EQ(platform::Director::getInstance().getRunningScene()->getChildByTag(popupTag::tipsBan), nullptr);
    item_tips_supr(itemIdMap::diamond);
    auto* toast = platform::Director::getInstance().getRunningScene()->getChildByTag(popupTag::tipsBan);
    ASSERT_NE(toast, nullptr);
    // The "?" fallback stops a missing table text from matching an empty toast.
    EXPECT_EQ(toast->findByName<platform::ui::Text>("tips_text")->getString(), getUITx("diamondNot").value_or("?"));
}

} // namespace
} // namespace game::ui
