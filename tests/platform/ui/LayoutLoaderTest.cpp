// Layout files: a tree of typed widgets that screens search by name; broken files give nothing.
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/ListView.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <string>

namespace platform::ui {
namespace {

using test::UiTest;

// Holds one widget of each kind the tree test looks up, and the expected values there are read off
// this text. bg has z 1 and exit_bt has z 3, while the last entry in the file has no z, so the
// order of the loaded children shows whether z was applied.
constexpr const char* kPanelLayout = R"({
  "version": 1,
  "root": {
    "type": "Panel", "name": "root", "size": [1136, 640], "bgColor": "#000000", "bgOpacity": 150,
    "children": [
      { "type": "ImageView", "name": "bg", "position": [568, 320], "image": "tex/box.png",
        "capInsets": [10, 10, 10, 10], "size": [600, 400], "z": 1 },
      { "type": "Text", "name": "title", "position": [568, 500], "text": "签到", "fontSize": 30,
        "textColor": "3b80a1", "outline": { "color": [90, 45, 0], "size": 2 } },
      { "type": "Button", "name": "exit_bt", "position": [850, 500], "normal": "tex/close.png",
        "pressedZoom": true, "z": 3,
        "children": [ { "type": "Text", "name": "text", "position": [20, 20], "text": "X" } ] },
      { "type": "ScrollView", "name": "ScrollView", "position": [368, 120], "size": [400, 300],
        "innerSize": [400, 900], "scrollBar": false,
        "children": [ { "type": "Node", "name": "row_1", "position": [200, 850],
                        "children": [ { "type": "LoadingBar", "name": "loading", "image": "tex/bar.png", "percent": 40 } ] } ] },
      { "type": "ListView", "name": "list", "size": [200, 300], "gap": 10,
        "children": [ { "type": "ImageView", "name": "item", "image": "tex/close.png" },
                      { "type": "ImageView", "name": "item", "image": "tex/close.png" } ] },
      { "type": "TextField", "name": "name_field", "placeholder": "Name", "maxLength": 8, "visible": false }
    ]
  }
})";

class LayoutLoad : public UiTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first: it creates the temporary resource root that writePng
        // writes under.
        UiTest::SetUp();
        // The picture is 30x30 and the layout asks for 600x400, so the size check can tell the
        // given size from the picture's own.
        writePng("tex/box.png", 30, 30);
        // exit_bt has no "size" in the layout, so these 40x40 pixels are what its content size is
        // checked against.
        writePng("tex/close.png", 40, 40);
        writePng("tex/bar.png", 200, 20);
    }
};

TEST_F(LayoutLoad, BuildsTheTreeAndFindsWidgetsByName)
{
    writeText("lyt/common/panel.lyt", kPanelLayout);
    auto root = loadLayout("lyt/common/panel.lyt");
    // The message reads the error list only when it has an entry, because front() on an empty
    // vector is undefined.
    ASSERT_TRUE(root) << (errors.empty() ? "" : errors.front());
    EXPECT_TRUE(errors.empty());

    // The loader hands back a general widget pointer; the cast gives null if the root was built as
    // anything but a Panel.
    auto* panel = dynamic_cast<Panel*>(root.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getBackGroundColorType(), BackGroundColorType::Solid);
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 150);

    auto* bg = root->findByName<ImageView>("bg");
    ASSERT_TRUE(bg);
    EXPECT_EQ(bg->getContentSize(), Size(600, 400)); // nine-slice stretches to the given size
    EXPECT_EQ(bg->getCapInsets(), Rect(10, 10, 10, 10));

    auto* title = root->findByName<Text>("title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getString(), "签到");
    EXPECT_EQ(title->getFontSize(), 30);
    // The layout writes this colour as 3b80a1 without the leading # that bgColor has, and both
    // forms must load. In decimal the pairs are 3b = 59, 80 = 128 and a1 = 161; alpha is not given
    // and comes out as 255.
    EXPECT_EQ(title->getTextColor(), Color4B(59, 128, 161, 255));
    EXPECT_EQ(title->getOutlineSize(), 2);
    // The layout gives no anchor, so this pins the default, the centre.
    EXPECT_EQ(title->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* exit = root->findByName<Button>("exit_bt");
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->getContentSize(), Size(40, 40));
    EXPECT_TRUE(exit->isPressedActionEnabled());
    EXPECT_EQ(exit->getPosition(), Vec2(850, 500));
    // The label is a direct child of the button, so the lookup by child name is enough here;
    // findByName is used where the depth varies.
    ASSERT_TRUE(exit->getChildByName<Text>("text"));

    // Found through the scroll view's inner container, two levels down.
    auto* bar = root->findByName<LoadingBar>("loading");
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->getPercent(), 40.0f);
    auto* scroll = root->findByName<ScrollView>("ScrollView");
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->getInnerContainerSize(), Size(400, 900));
    EXPECT_FALSE(scroll->isScrollBarEnabled());
    // row_1 is asked for on the scroll view itself, so callers need not know about the inner
    // container in between.
    EXPECT_TRUE(scroll->getChildByName("row_1"));

    auto* list = root->findByName<ListView>("list");
    ASSERT_TRUE(list);
    // Both items carry the name "item"; a repeated name must not drop or replace an entry.
    EXPECT_EQ(list->getItems().size(), 2u);

    auto* field = root->findByName<TextField>("name_field");
    ASSERT_TRUE(field);
    // A hidden widget is still built and still found by name; only its visible flag differs.
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(field->getMaxLength(), 8u);

    // File order with z: bg (1) and exit_bt (3) draw above the z-0 widgets.
    const auto& children = root->getChildren();
    EXPECT_EQ(children.back()->getName(), "exit_bt");
}

TEST_F(LayoutLoad, UnknownTypeIsSkippedWithItsChildren)
{
    // The second argument is the name that error lines use for this text, which stands in for a
    // file path. The unknown entry comes before ok_btn, so finding ok_btn shows that loading goes
    // on after the skip.
    auto root = loadLayoutFromText(R"({"root": {"type": "Panel", "children": [
        {"type": "Spine", "name": "hero", "children": [{"type": "Button", "name": "inside"}]},
        {"type": "Button", "name": "ok_btn"}]}})", "skip.lyt");
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->findByName("ok_btn"));
    EXPECT_FALSE(root->findByName("hero"));
    EXPECT_FALSE(root->findByName("inside"));
    // Exactly one line: the button inside the skipped entry adds none of its own. ASSERT is needed
    // because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("skip.lyt"), std::string::npos);
    EXPECT_NE(errors[0].find("Spine"), std::string::npos);
}

TEST_F(LayoutLoad, MissingFileGivesNothingAndOneError)
{
    EXPECT_FALSE(loadLayout("lyt/none.lyt"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("lyt/none.lyt"), std::string::npos);
}

// One broken layout and its expected complaint. The name also becomes part of the test's name, so
// it may hold only letters, digits and underscores and must be unique in the list.
struct Malformed {
    const char* name;
    // An owning string, since the deep case is built at run time by nested(); the other two fields
    // point at literals.
    std::string text;
    const char* reason; ///< words the one error line must hold
};

// UiTest already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class LayoutMalformed : public UiTest, public ::testing::WithParamInterface<Malformed> {};

// Builds a valid layout of depth + 1 nodes, each the only child of the one before. With depth 2
// the result is root, child, grandchild, the last without a "children" list; depth 0 gives a lone
// root.
std::string nested(int depth)
{
    std::string s = R"({"root": )";
    for (int i = 0; i < depth; ++i)
        s += R"({"type": "Node", "children": [)";
    s += R"({"type": "Node"})";
    // Closes in reverse what the first loop opened, one list and one object per level, so both
    // loops must run the same number of times.
    for (int i = 0; i < depth; ++i)
        s += "]}";
    return s + "}";
}

TEST_P(LayoutMalformed, GivesNothingAndOneClearError)
{
    const auto& c = GetParam();
    EXPECT_FALSE(loadLayoutFromText(c.text, "bad.lyt"));
    // A second line would mean that the loader kept going after the first fault. The case name is
    // added because the text itself may be long.
    ASSERT_EQ(errors.size(), 1u) << c.name;
    EXPECT_NE(errors[0].find("bad.lyt"), std::string::npos) << errors[0];
    // Matches a part of the line only, so the wording around the reason can change without
    // touching the table.
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
}

// Reasons with a slash also pin the path to the faulty widget: in BadChildDeepDown the font size 0
// belongs to t inside a, reported as root/a/t, and the unnamed root appears as "root". An unknown
// type is normally skipped, but at the root that leaves no tree, so OnlyAnUnknownRoot counts as a
// failure. The lambda names each test after its case instead of its index.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutMalformed, ::testing::Values(
    Malformed{"NotJson", R"({"root": {"type": "Panel",})", "not valid JSON"},
    Malformed{"Empty", "", "not valid JSON"},
    Malformed{"NotAnObject", R"([1, 2])", "one object"},
    Malformed{"NoRoot", R"({"version": 1})", "no \"root\""},
    Malformed{"FutureVersion", R"({"version": 2, "root": {"type": "Panel"}})", "version"},
    Malformed{"RootNotAWidget", R"({"root": 7})", "must be an object"},
    Malformed{"NoType", R"({"root": {"name": "x"}})", "\"type\""},
    Malformed{"WrongPositionType", R"({"root": {"type": "Panel", "children": [
        {"type": "Button", "name": "exit_bt", "position": "568,320"}]}})", "root/exit_bt: position"},
    Malformed{"NegativeSize", R"({"root": {"type": "Panel", "size": [-1, 5]}})", "size"},
    Malformed{"OpacityOutOfRange", R"({"root": {"type": "Panel", "opacity": 300}})", "opacity"},
    Malformed{"BadColour", R"({"root": {"type": "Text", "textColor": "#12345"}})", "textColor"},
    Malformed{"BadOutline", R"({"root": {"type": "Text", "outline": {"size": "2"}}})", "outline: size"},
    Malformed{"ChildrenNotAList", R"({"root": {"type": "Panel", "children": {}}})", "children"},
    Malformed{"BadChildDeepDown", R"({"root": {"type": "Panel", "children": [{"type": "Node", "name": "a",
        "children": [{"type": "Text", "name": "t", "fontSize": 0}]}]}})", "root/a/t: fontSize"},
    Malformed{"TooDeep", nested(70), "deeper"},
    Malformed{"OnlyAnUnknownRoot", R"({"root": {"type": "Spine"}})", "nothing is left"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace platform::ui
