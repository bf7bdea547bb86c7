#pragma once
// A headless scene standing in for the hub: every manager made as the login scene makes them,
// the daily events' layers registered and added to the scene when first opened, and helpers to
// read what the link was asked to send.
#include <functional>
#include <string>
#include <vector>

#include "../scenes/ScenesTest.h"
#include "game/events/EventLayers.h"
#include "game/progression/knapsackData.h"
#include "game/progression/player.h"
#include "game/layers/base_layer.h"
#include "game/shell/Constants.h"
#include "game/shell/ui/Popups.h"
#include "platform/net/FakeSocketFactory.h"
#include "platform/ui/Text.h"

namespace game::testing {

class EventsTest : public ScenesTest {
protected:
    void SetUp() override
    {
        ScenesTest::SetUp();
        startManagers();
        // A scripted peer that never answers: requests are kept until a test replies.
        m_sockets = std::make_shared<platform::net::FakeSocketFactory>();
        m_sockets->setResolution("127.0.0.1", {platform::net::AddressFamily::IPv4});
        m_sockets->setAutoAccept(true);
        ServerDataMgr::setSocketFactory(m_sockets);
        ServerDataMgr::connect("127.0.0.1", 8100);
        runFor(0.3);
        registerEventLayers();
        scene = startScene();
        setLayerHost([this](const std::shared_ptr<base_layer>& layer) {
            layer->setVisible(false);
            scene->addChild(layer, C_::tiers::norLayer, layer->ID_);
            qz.layers[layer->ID_] = layer;
        });
    }

    void TearDown() override
    {
        ServerDataMgr::close();
        ServerDataMgr::setSocketFactory(nullptr);
        scene.reset();
        ScenesTest::TearDown();
    }

    /// The scripted peer the link talks to.
    std::shared_ptr<platform::net::FakePeer> peer() const { return m_sockets->getLastPeer(); }

    /// Bodies of the requests of an id the link holds for their replies, oldest first.
    static std::vector<Value> sent(int id)
    {
        std::vector<Value> out;
        for (const auto& e : qz.G_net->getKeepInfo())
            if (e.Keep_Protoc == id)
                out.push_back(e.Keep_Info.value_or(Value()));
        return out;
    }

    template <class T>
    std::shared_ptr<T> open(std::string_view name, const Value& arg = Value())
    {
        layerSkip(name, true, arg);
        runFor(1.2); // past every opening move
        auto it = qz.layers.find(name);
        return it == qz.layers.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }

    /// Waits for the reward pop-up to grow in, then taps beside everything to close it.
    void dismissPopup()
    {
        runFor(1.0);
        tapAt({5.0f, 5.0f});
        runFor(0.5);
    }

    static std::string textOf(const platform::Node* n)
    {
        auto* t = dynamic_cast<const platform::ui::Text*>(n);
        return t ? t->getString() : std::string("<no label>");
    }

    /// Every text of the toast on the scene; "<none>" without one.
    std::string toast() const
    {
        auto* t = scene->getChildByTag(ui::popupTag::tipsBan);
        if (!t)
            return "<none>";
        std::string out;
        std::function<void(const platform::Node&)> walk = [&](const platform::Node& n) {
            if (auto* text = dynamic_cast<const platform::ui::Text*>(&n))
                out += text->getString();
            for (const auto& c : n.getChildren())
                walk(*c);
        };
        walk(*t);
        return out;
    }

    static long long held(long long item)
    {
        if (item == 101001)
            return qz.G_player->getDiamond();
        if (item == 101002)
            return qz.G_player->getCoin();
        return qz.G_bag->getItemNumById(Value(item));
    }

    std::shared_ptr<platform::Scene> scene;

private:
    std::shared_ptr<platform::net::FakeSocketFactory> m_sockets;
};

} // namespace game::testing
