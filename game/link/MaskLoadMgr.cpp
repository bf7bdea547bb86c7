/*
 * Puts a touch-blocking panel over the running scene and takes it away again. No pointer to the
 * mask is kept: each call finds it by node name in whichever scene is running, so a mask left on
 * another scene is neither seen nor removed. Showing builds the tree from the layout file or in
 * code, fits its panel to the visible area and adds it on top.
 */
#include "game/link/MaskLoadMgr.h"

#include <utility>

#include "platform/files/Files.h"
#include "platform/scene/Director.h"
#include "platform/scene/Scene.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Widget.h"

namespace game {

std::shared_ptr<maskLoadingMgr> maskLoadMgr;

namespace {

constexpr platform::Color3B kDarkColor{0, 0, 0};
constexpr std::uint8_t kDarkOpacity = 150;

platform::Scene* runningScene()
{
    return platform::Director::getInstance().getRunningScene();
}

/// The panel "mask" of the mask: full screen, taking every touch under it.
platform::ui::Panel* panelOf(platform::Node* mask)
{
    // Null when there is no mask, no node of that name, or the node is not a Panel.
    return mask ? dynamic_cast<platform::ui::Panel*>(mask->findByName("mask")) : nullptr;
}

void setDark(platform::ui::Panel& panel, bool dark)
{
    // Only the background type changes; colour, opacity and touch handling stay as they were.
    panel.setBackGroundColorType(dark ? platform::ui::BackGroundColorType::Solid
                                      : platform::ui::BackGroundColorType::None);
}

/// The shipped mask layout when there is one, else the same tree built here.
std::shared_ptr<platform::Node> makeMask()
{
    if (platform::Files::exists(maskLoadingMgr::kLayout)) {
        // A layout without a usable panel is rejected too, since it could not block touches.
        if (auto loaded = platform::ui::loadLayout(maskLoadingMgr::kLayout); loaded && panelOf(loaded.get()))
            return loaded;
    }
    auto root = platform::ui::Widget::create();
    auto panel = platform::ui::Panel::create();
    panel->setName("mask");
    panel->setBackGroundColor(kDarkColor);
    panel->setBackGroundColorOpacity(kDarkOpacity);
    root->addChild(panel);
    return root;
}

} // namespace

void maskLoadingMgr::showMask(bool dark)
{
    auto* scene = runningScene();
    if (!scene)
        return;
    if (auto* shown = scene->getChildByName(kNodeName)) {
        // A shown mask is never lightened: showMask(true) followed by showMask(false) leaves it
        // dark.
        if (dark) {
            if (auto* panel = panelOf(shown))
                setDark(*panel, true);
        }
        return;
    }
    auto mask = makeMask();
    if (auto* panel = panelOf(mask.get())) {
        const auto size = platform::Director::getInstance().getVisibleSize();
        panel->setContentSize(size);
        panel->setAnchorPoint({0.5f, 0.5f});
        // With the anchor at the centre, half the size centres the panel: 720 by 1280 gives (360,
        // 640).
        panel->setPosition(size.width / 2, size.height / 2);
        panel->setTouchEnabled(true);
        panel->setSwallowTouches(true);
        setDark(*panel, dark);
    }
    scene->addChild(std::move(mask), kZOrder, std::string(kNodeName));
}

void maskLoadingMgr::hideMask()
{
    // Shows are not counted, so one hide removes the mask however many times it was requested.
    if (auto* scene = runningScene())
        scene->removeChildByName(kNodeName);
}

platform::Node* maskLoadingMgr::getMask() const
{
    auto* scene = runningScene();
    return scene ? scene->getChildByName(kNodeName) : nullptr;
}

bool maskLoadingMgr::isDark() const
{
    auto* panel = panelOf(getMask());
    return panel && panel->getBackGroundColorType() == platform::ui::BackGroundColorType::Solid;
}

} // namespace game
