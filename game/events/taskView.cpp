/*
 * Builds the daily task panel on the first show and hands its scroll view and template to the
 * shared rows, which then handle drawing, claims and go-to clicks.
 */
#include "game/events/taskView.h"
#include "game/shell/Value.h"


#include "game/events/LayerKit.h"
#include "game/shell/Texts.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace game {

void taskView::showEvent(const Value&)
{
    if (!m_built) {
        // A failed build leaves m_built false, so the next show tries again.
        if (!events::buildPanel(*this, kLayout))
            return;
        m_built = true;
        events::bindButtons(*this, {"exit_bt"}, true);
        if (auto* titleNode = events::find(nodeAr_, "title_bg"))
            events::setText(titleNode->getChildByName<platform::ui::Text>("title"), getUITx("dayilTask").value_or(""));
        auto* scroll = events::find<platform::ui::ScrollView>(nodeAr_, "ScrollView");
        auto* temp = events::find<platform::ui::Widget>(nodeAr_, "temp");
        if (scroll && temp) {
            scroll->setScrollBarEnabled(false);
            m_rows.build(*this, *scroll, *temp, taskData::Kind::dayTask, {});
        }
    }
    // Runs on later shows too, picking up progress counted while the layer was closed.
    updateView();
}

void taskView::buttonClickEvent(platform::ui::Widget& button)
{
    const std::string name = button.getName();
    if (name == "mask" || name == "exit_bt")
        toClose();
}

} // namespace game
