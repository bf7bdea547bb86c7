/*
 * Shifts the scroll view around an off-screen node so that the node's centre lands a quarter of
 * the screen in from the edge it had passed; a node already on screen, or one with no scroll view
 * among its ancestors, stays put.
 */
#include "game/app/ScriptedTap.h"
#include "game/shell/Value.h"


#include "platform/scene/Director.h"
#include "platform/scene/Node.h"
#include "platform/ui/ScrollView.h"

namespace game {

void bringIntoView(platform::Node& node)
{
    const auto visible = platform::Director::getInstance().getVisibleSize();
    const auto at = node.getWorldCenter();
    // With a width of 800, a centre at -50 gives dx = 50 + 200 = 250 and lands at 200; one at 1000
    // gives 600 - 1000 = -400 and lands at 600.
    const float dx = at.x < 0.0f ? -at.x + visible.width / 4 : at.x > visible.width ? visible.width * 3 / 4 - at.x : 0.0f;
    const float dy = at.y < 0.0f ? -at.y + visible.height / 4 : at.y > visible.height ? visible.height * 3 / 4 - at.y : 0.0f;
    if (dx == 0.0f && dy == 0.0f)
        return;
    for (platform::Node* p = node.getParent(); p; p = p->getParent()) {
        if (auto* view = dynamic_cast<platform::ui::ScrollView*>(p)) {
            const auto pos = view->getInnerContainerPosition();
            view->setInnerContainerPosition({pos.x + dx, pos.y + dy});
            return;
        }
    }
}

} // namespace game
