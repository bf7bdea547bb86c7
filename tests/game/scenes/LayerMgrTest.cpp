/*
 * Drives layerSkip and the layer manager with probe layers on a bare hub scene. The first request
 * for a name builds the layer through its registered module, and the host callback from SetUp
 * hides it, adds it to the hub and files it in qz.layers. The manager then shows, covers or closes
 * it and updates CurOpenLayer, which stack() reads back as ids. Tests judge the outcome by
 * visibility, z order, the probe's counters and the log. Modules and host must be in place before
 * the first request, and the animation tests depend on exact frame counts.
 */
#include <string>
#include <vector>

#include "ScenesTest.h"
#include "game/layers/base_layer.h"
#include "platform/scene/Director.h"

namespace game {
namespace {

// A feature layer that records its hooks.
class ProbeLayer : public base_layer {
public:
    // The static flag is copied here, once per layer, so a test must set animated before the first
    // request for a name; changing it later leaves existing layers as they were.
    void init_ctor() override
    {
        isNeedAction = animated;
        node = platform::Node::create();
        addChild(node);
    }
    void showEvent(const Value& arg) override
    {
        shows.push_back(arg);
        // Sent from inside the hook, so a test can order the show against the manager's own
        // events.
        if (G_event)
            G_event->send("probeShown", ID_);
    }
    void closeEvent(const Value&) override { ++closes; }

    // Static because layerSkip builds the layers and a test has no instance to configure
    // beforehand. SetUp puts it back to false so that one test's choice does not reach the next.
    static inline bool animated = false;
    std::vector<Value> shows;
    int closes = 0;
};

class LayerMgrTest : public testing::ScenesTest {
protected:
    void SetUp() override
    {
        ScenesTest::SetUp();
        ProbeLayer::animated = false;
        hub = startScene();
        // The hub's loadLayerAndNode.
        setLayerHost([this](const std::shared_ptr<base_layer>& layer) {
            // Hidden before it joins the tree, so a layer that is created but not opened stays out
            // of sight.
            layer->setVisible(false);
            hub->addChild(layer, C_::tiers::norLayer, layer->ID_);
            // This entry is what layer() looks up; at() throws for a name that no request has
            // created yet.
            qz.layers[layer->ID_] = layer;
        });
        // Only these three names get a module. Another real name such as card has none, which the
        // unknown-name test relies on.
        for (auto name : {C_::layerName::signIn, C_::layerName::mail, C_::layerName::task})
            registerLayerModule(*C_::layerPath(name),
                                [](const std::string& n) { return base_layer::create<ProbeLayer>(n); });
    }

    ProbeLayer& layer(std::string_view name) { return static_cast<ProbeLayer&>(*qz.layers.at(std::string(name))); }

    // Ids run from bottom to top, so the last entry is the topmost layer.
    std::vector<std::string> stack() const
    {
        std::vector<std::string> ids;
        for (const auto& l : G_slmgr->CurOpenLayer)
            ids.push_back(l->ID_);
        return ids;
    }

    std::shared_ptr<platform::Scene> hub;
};

using Ids = std::vector<std::string>;

TEST_F(LayerMgrTest, OpeningCreatesTheLayerOnceAndPutsItOnTop)
{
    layerSkip("signIn", true, Value("first"));
    auto& a = layer("signIn");
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.getLocalZOrder(), C_::tiers::showLayer);
    EXPECT_EQ(stack(), Ids{"signIn"});

    // The second request only shows it again, with the new argument.
    layerSkip("signIn", true, Value("second"));
    EXPECT_EQ(stack(), Ids{"signIn"});
    ASSERT_EQ(a.shows.size(), 2u);
    EXPECT_EQ(a.shows[1], Value("second"));
    EXPECT_TRUE(log().contains("需要打开的层已经是最上层"));
    EXPECT_EQ(qz.layers.size(), 1u);
    EXPECT_EQ(qz.G_retMgr->retSList.size(), 1u) << "an already visible layer is not pushed again";
}

// The uncovered layer gets showEvent again, but with a null argument instead of a replay of a-arg.
// It also keeps norLayer, whereas a direct open raises a layer to showLayer.
TEST_F(LayerMgrTest, ClosingTheLayerOverAnotherShowsTheOneUnderWithoutItsArgument)
{
    layerSkip("signIn", true, Value("a-arg"));
    layerSkip("mail", true);
    auto& a = layer("signIn");
    EXPECT_FALSE(a.isVisible()) << "covered layers close";
    EXPECT_EQ(a.closes, 1);
    EXPECT_EQ(a.getLocalZOrder(), C_::tiers::norLayer);

    layerSkip("mail", false);
    EXPECT_TRUE(a.isVisible());
    ASSERT_EQ(a.shows.size(), 2u);
    EXPECT_TRUE(a.shows[1].is_null());
    EXPECT_EQ(a.getLocalZOrder(), C_::tiers::norLayer);
    EXPECT_FALSE(layer("mail").isVisible());
    EXPECT_EQ(stack(), Ids{"signIn"});
}

// Closing removes the first entry with the id, not the last: from signIn, mail, signIn the entry
// at index 0 goes, leaving mail, signIn. The layer under the old top, mail, is shown even though
// signIn is still the last id.
TEST_F(LayerMgrTest, ReopeningALowerLayerStacksItTwiceAndClosingDropsTheLowerEntry)
{
    layerSkip("signIn", true);
    layerSkip("mail", true);
    layerSkip("signIn", true);
    EXPECT_EQ(stack(), (Ids{"signIn", "mail", "signIn"}));

    layerSkip("signIn", false);
    EXPECT_EQ(stack(), (Ids{"mail", "signIn"}));
    EXPECT_TRUE(layer("mail").isVisible());
}

TEST_F(LayerMgrTest, ClosingTheOnlyLayerEmptiesTheStack)
{
    layerSkip("task", true);
    layerSkip("task", false);
    EXPECT_TRUE(stack().empty());
    EXPECT_TRUE(log().contains("最后一个层级"));
    EXPECT_FALSE(layer("task").isVisible());
    EXPECT_TRUE(qz.G_retMgr->retSList.empty());
}

TEST_F(LayerMgrTest, ClosingWhenNothingIsOpenOrNotTheTopIsLoggedAndStillCloses)
{
    // An empty optional asks neither to open nor to close, yet the layer is still built and filed,
    // which gives the test an instance to work on before it is shown.
    layerSkip("task", std::nullopt); // creates it hidden
    EXPECT_TRUE(log().contains("跳转失败task"));
    ASSERT_EQ(qz.layers.count("task"), 1u);
    layerSkip("task", false);
    EXPECT_TRUE(log().contains("task打开方式异常"));
    EXPECT_EQ(layer("task").closes, 1);

    layerSkip("signIn", true);
    layerSkip("mail", true);
    layerSkip("signIn", false); // not the top
    EXPECT_TRUE(log().contains("当前关闭层级非最上级 IDsignIn"));
    EXPECT_EQ(stack(), Ids{"mail"});
    // Once for its own opening and once more because closing signIn beneath it shows the remaining
    // top again.
    EXPECT_EQ(layer("mail").shows.size(), 2u);
}

// IsNeedHide and IsNeedDirectHide are read from the layer being covered, IsShowUpLayer from the
// layer that covers it. The first two are reset between the parts so that each flag acts alone.
TEST_F(LayerMgrTest, CoverFlagsDecideWhatHappensToTheLayerUnder)
{
    layerSkip("signIn", std::nullopt);
    auto& a = layer("signIn");
    a.IsNeedHide = false; // refuses to hide
    layerSkip("signIn", true);
    layerSkip("mail", true);
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(log().contains("关不掉signIn"));
    layerSkip("mail", false);

    a.IsNeedHide.reset();
    a.IsNeedDirectHide = true; // only made invisible, its close does not run
    layerSkip("mail", true);
    EXPECT_FALSE(a.isVisible());
    // The count covers both openings of mail so far: the refused hide and the direct hide each
    // leave closeEvent uncalled.
    EXPECT_EQ(a.closes, 0);
    layerSkip("mail", false);

    a.IsNeedDirectHide.reset();
    // Built hidden first, because the flag has to be on the instance before the opening that
    // consults it.
    layerSkip("task", std::nullopt);
    layer("task").IsShowUpLayer = true; // the layer under it stays visible
    layerSkip("task", true);
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(layer("task").isVisible());
}

TEST_F(LayerMgrTest, UnknownLayerNamesOpenNothing)
{
    layerSkip("noSuchLayer", true);
    layerSkip("card", true); // a real name whose module is not loaded
    EXPECT_TRUE(log().contains("场景noSuchLayer加载失败"));
    EXPECT_TRUE(log().contains("场景card加载失败"));
    EXPECT_TRUE(qz.layers.empty());
    EXPECT_TRUE(stack().empty());
}

// At 60 frames a second 0.2 s is 12 frames: after 11 only the show has been reported, and the
// twelfth brings the end event. That event's name is openViewEnd followed by the layer's id.
TEST_F(LayerMgrTest, AnimatedOpenSendsOpenViewEndAfterTwoTenthsOfASecond)
{
    ProbeLayer::animated = true;
    std::vector<std::string> order;
    G_event->add("probeShown", [&](const EventArgs&) { order.push_back("shown"); });
    G_event->add("openViewEndmail", [&](const EventArgs&) { order.push_back("end"); });
    layerSkip("mail", true);
    auto& a = layer("mail");
    runFrames(11);
    EXPECT_EQ(order, std::vector<std::string>{"shown"});
    runFrames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"shown", "end"}));
    EXPECT_FLOAT_EQ(a.node->getScale(), 1.0f);
}

TEST_F(LayerMgrTest, ALayerShownDuringItsCloseAnimationEndsVisibleAndOnTop)
{
    ProbeLayer::animated = true;
    layerSkip("mail", true);
    // Longer than the 0.2 s opening, so the close below starts from a layer at rest.
    runFor(0.3);
    layerSkip("mail", false);
    runFrames(2); // the 0.1 s shrink is under way
    layerSkip("mail", true);
    // Long enough for both the interrupted 0.1 s shrink and the new opening to finish. If the old
    // close were still pending, it would hide the layer or raise closes within this time.
    runFor(0.5);
    auto& a = layer("mail");
    EXPECT_TRUE(a.isVisible());
    EXPECT_FLOAT_EQ(a.getScale(), 1.0f);
    EXPECT_EQ(a.getLocalZOrder(), C_::tiers::showLayer);
    EXPECT_EQ(a.closes, 0) << "the interrupted close does not report";
    EXPECT_EQ(stack(), Ids{"mail"});
}

TEST_F(LayerMgrTest, BackKeyStackClosesTheTopLayer)
{
    layerSkip("signIn", true);
    // The key acts on retSList, so the opening must have pushed the layer there first. One key
    // press then has to empty both this list and the manager's stack.
    ASSERT_EQ(qz.G_retMgr->retSList.size(), 1u);
    qz.G_retMgr->onEventKey();
    EXPECT_FALSE(layer("signIn").isVisible());
    EXPECT_TRUE(stack().empty());
    EXPECT_TRUE(qz.G_retMgr->retSList.empty());

    // A layer gone from the tree is only dropped.
    auto loose = base_layer::create<ProbeLayer>("loose");
    qz.G_retMgr->add(loose);
    loose.reset();
    qz.G_retMgr->onEventKey();
    EXPECT_TRUE(qz.G_retMgr->retSList.empty());
    qz.G_retMgr->onEventKey(); // nothing on an empty stack
}

// A scene handed to the manager: the battle.
class ProbeScene : public platform::Scene, public LayerProtocol {
public:
    // Marks the object as a scene, so the manager changes the running scene for it instead of
    // stacking it as a layer.
    ProbeScene() { SceneORLayer = C_::changeType::scene; }
    platform::Node& protocolNode() override { return *this; }
};

// One object carries both requests: add with push puts the battle over the hub, and ret takes it
// off again. A frame runs after each request before the running scene is checked.
TEST_F(LayerMgrTest, APoppedSceneIsFollowedByBattleEndHalfASecondLater)
{
    int ends = 0;
    std::vector<std::string> guide;
    G_event->add("battleEndEvent", [&](const EventArgs&) { ++ends; });
    SceneAndLayerMgr::setGuideTrigger([&](std::string_view e) { guide.emplace_back(e); });
    auto battle = std::make_shared<ProbeScene>();
    battle->Type = C_::changeType::add;
    battle->ChangeType = C_::changeType::push;
    G_slmgr->eventReceive(battle);
    runFrames(1);
    EXPECT_EQ(director().getRunningScene(), battle.get());

    battle->Type = C_::changeType::ret;
    G_slmgr->eventReceive(battle);
    runFrames(1);
    EXPECT_EQ(director().getRunningScene(), hub.get());
    // With the frame already run this is about 0.47 s after the return, just short of the half
    // second; the next 0.1 s passes it.
    runFor(0.45);
    EXPECT_EQ(ends, 0);
    runFor(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(guide, std::vector<std::string>{"gxhd_hided"});
}

} // namespace
} // namespace game
