#pragma once
// The base of every feature layer and of the hub's UI layer: a full-screen node with a name
// (ID_), show and close with an optional pop animation (0.2 s in, 0.1 s out), hooks for the
// subclass and a place on the back-key stack. The layer manager calls show and close; feature
// code opens and closes layers through layerSkip, never by calling them itself.
//
// A show that comes while the close animation still runs cancels that close, so the layer ends
// visible (the manager then puts it on top).
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "game/layers/LayerProtocol.h"
#include "game/shell/ui/ButtonBinding.h"
#include "platform/scene/Node.h"

namespace game {

class base_layer : public platform::Node, public LayerProtocol, public ButtonEventHandler {
public:
    /// Constructs and runs ctor(id); subclasses call init from their own create().
    base_layer();

    /// The design's constructor: fields, then init_ctor(). Call once, right after make_shared.
    void ctor(std::string id);

    template <class T>
    static std::shared_ptr<T> create(std::string id)
    {
        auto layer = std::make_shared<T>();
        layer->ctor(std::move(id));
        return layer;
    }

    platform::Node& protocolNode() override { return *this; }
    bool hasShowClose() const override { return true; }
    void show(const Value& arg) override;
    void close(const Value& arg) override;

    /// layerSkip(ID_, false).
    void toClose();
    /// Loads "lyt/common/mask.lyt" as mask at z 1; its touches go to buttonClickEvent.
    void createMask();

    // Hooks, empty in the base.
    virtual void init_ctor() {}
    virtual void showEvent(const Value& arg) { (void)arg; }
    virtual void closeEvent(const Value& arg) { (void)arg; }
    virtual void eventReceive() {}

    std::map<std::string, platform::Node*, std::less<>> nodeAr_;
    bool isNeedAction = false;
    bool isNeedRet = true;
    /// Effect played on show instead of "1001".
    std::optional<std::string> openEff_;
    /// The subclass's layout root; the pop-in animation scales it.
    std::shared_ptr<platform::Node> node;
    /// The dimming mask under node (z 1).
    std::shared_ptr<platform::Node> mask;

    /// True while the animated close has not yet hidden the layer.
    bool isClosing() const { return m_closing; }

private:
    std::shared_ptr<base_layer> self();
    bool m_closing = false;
};

} // namespace game
