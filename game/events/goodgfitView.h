#pragma once
// The gift after a lost stage: a plain node the battle scene adds at z 520 (then calls init_ctor
// and showEvent itself). Watching the advert makes the four pre-battle items free until the
// stage is passed; closing goes on without. Either way "videoWacth" is sent once and the panel
// removes itself; an advert that rewards after that does nothing.
#include <memory>

#include "game/shell/Value.h"
#include "game/shell/ui/ButtonBinding.h"
#include "platform/scene/Node.h"

namespace game {

class goodgfitView : public platform::Node, public ButtonEventHandler {
public:
    static constexpr const char* kLayout = "lyt/goodgift/goodgiftView.lyt";
    static constexpr float kZOrder = 520.0f;

    static std::shared_ptr<goodgfitView> create();

    void init_ctor();
    void showEvent(const Value& arg = Value());
    void buttonClickEvent(platform::ui::Widget& button) override;

    /// The advert's reward: the items free, the video reported, then as a close.
    void onReward();
    /// True once closed or rewarded: the panel is on its way out.
    bool isDone() const { return m_done; }

    NodeMap nodeAr;

private:
    void finish();

    bool m_loaded = false;
    bool m_done = false;
};

} // namespace game
