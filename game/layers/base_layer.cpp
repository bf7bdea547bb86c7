/*
 * Opens and closes a full-screen layer. show makes it visible, calls showEvent and may pop node
 * in; close hides it and calls closeEvent, at once or after a shrink. The two meet in m_closing
 * and the close action's tag, through which a show calls off a close still running. ctor needs an
 * object already owned by a shared_ptr, since the hooks and animations may ask for self().
 */
#include "game/layers/base_layer.h"

#include "game/layers/layerSkip.h"
#include "game/layers/retKeyMgr.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "platform/scene/ActionComposites.h"
#include "platform/scene/ActionManager.h"
#include "platform/scene/Actions.h"
#include "platform/scene/Director.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Widget.h"

namespace game {

namespace {
constexpr int kCloseActionTag = 0x6c63; // the close animation, cancelled by a show
constexpr int kOpenActionTag = 0x6c6f;
} // namespace

base_layer::base_layer()
{
    setContentSize(platform::Director::getInstance().getVisibleSize());
}

void base_layer::ctor(std::string id)
{
    ID_ = std::move(id);
    SceneORLayer = C_::changeType::layer;
    nodeAr_.clear();
    isNeedAction = false;
    IsThisLocalityClose = true;
    isNeedRet = true;
    // Runs last, so a subclass can change the defaults set above.
    init_ctor();
}

std::shared_ptr<base_layer> base_layer::self()
{
    return std::static_pointer_cast<base_layer>(shared_from_this());
}

void base_layer::show(const Value& arg)
{
    playEffect(openEff_ ? openEff_->c_str() : "1001");
    if (m_closing) {
        // Shown again before the close animation hid it: the close must not win.
        platform::Director::getInstance().getActionManager().removeActionByTag(*this, kCloseActionTag);
        m_closing = false;
        // Hidden so that the full opening below runs. The early return for a visible layer would
        // leave it partly shrunk and off the back-key stack, which close has already left. The
        // cancelled close does not run closeEvent.
        setVisible(false);
    }
    if (isVisible()) {
        showEvent(arg);
        return;
    }
    setVisible(true);
    showEvent(arg);
    if (isNeedAction) {
        // An animated close leaves the layer and its mask at scale 0, so both are put back before
        // node pops in.
        setScale(1.0f);
        if (mask)
            mask->setScale(1.0f);
        if (node) {
            node->setScale(0.0f);
            auto seq = platform::Sequence::create({
                platform::ScaleTo::create(0.2f, 1.0f),
                platform::CallFunc::create([weak = std::weak_ptr(self())] {
                    // Held weakly because the layer owns node and node runs this action; a strong
                    // pointer would close a circle.
                    if (auto layer = weak.lock())
                        if (G_event)
                            G_event->send("openViewEnd" + layer->ID_);
                }),
            });
            seq->setTag(kOpenActionTag);
            platform::runAction(*node, seq);
        }
    }
    if (isNeedRet && qz.G_retMgr)
        qz.G_retMgr->add(self());
}

void base_layer::close(const Value& arg)
{
    if (isNeedAction) {
        if (mask)
            mask->setScale(0.0f);
        m_closing = true;
        auto seq = platform::Sequence::create({
            platform::ScaleTo::create(0.1f, 0.0f),
            platform::CallFunc::create([weak = std::weak_ptr(self()), arg] {
                auto layer = weak.lock();
                if (!layer || !layer->m_closing)
                    return;
                layer->m_closing = false;
                layer->setVisible(false);
                layer->closeEvent(arg);
            }),
        });
        seq->setTag(kCloseActionTag);
        platform::runAction(*this, seq);
    } else {
        setVisible(false);
        closeEvent(arg);
    }
    // Done at once, while an animated close is still shrinking the layer.
    if (isNeedRet && qz.G_retMgr)
        qz.G_retMgr->remove();
}

void base_layer::toClose() { layerSkip(ID_, false); }

void base_layer::createMask()
{
    // If the layout fails to load, mask stays as it was; show and close both check it for null.
    auto loaded = platform::ui::loadLayout("lyt/common/mask.lyt");
    if (!loaded)
        return;
    mask = loaded;
    addChild(loaded, 1.0f);
    clickEvent(loaded.get(), std::static_pointer_cast<ButtonEventHandler>(self()), false);
}

} // namespace game
