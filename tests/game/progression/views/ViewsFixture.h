#pragma once
// The progression screens on the shipped design tables and texts, over the scripted server of
// ProgressionTest: layers open through layerSkip into the test's scene, the toasts the screens
// show are read off the scene, and the countdowns and audio managers exist as in the hub.
#include "tests/game/progression/ProgressionFixture.h"

#include "game/link/Proto.h"
#include "game/progression/shopData.h"
#include "game/progression/views/ProgressionLayers.h"
#include "game/layers/CountdownMgr.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/layers/base_layer.h"
#include "game/layers/layerSkip.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/UiKit.h"
#include "platform/scene/Scene.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"

namespace game::progtest {

class ViewsTest : public ProgressionTest {
protected:
    void SetUp() override
    {
        ProgressionTest::SetUp();
        log().expectError("no sheet frame or file of that name");
        log().expectError("no armature file");
        platform::services::Services::reset();
        useGameClock(&clock());
        G_slmgr = std::make_shared<SceneAndLayerMgr>();
        qz.G_countDMgr = CountdownMgr::getInstance();
        qz.G_countDMgr->startLifeCycle();
        qz.G_audio = musicMgr::getInstance();
        qz.G_bag = knapsackData::getInstance();
        ui::setBagServices(qz.G_bag); // as start-up wires it
        qz.G_hero = heroData::getInstance();
        shopData::clearInstance();
        registerProgressionLayers();
        setLayerHost([this](const std::shared_ptr<base_layer>& layer) {
            layer->setVisible(false);
            scene->addChild(layer, 10.0f, layer->ID_);
            qz.layers[layer->ID_] = layer;
        });
    }

    void TearDown() override
    {
        setLayerHost({});
        clearLayerModules();
        ui::setBagServices(nullptr);
        shopData::clearInstance();
        G_slmgr.reset();
        CountdownMgr::clearInstance();
        musicMgr::clearInstance();
        useGameClock(nullptr);
        ProgressionTest::TearDown();
    }

    void setTables() override
    {
        cfg.init();
        textCfg.init();
    }

    static std::string text(const char* key) { return getUITx(key).value_or(""); }

    /// Opens a layer by name and lets its opening run; the layer.
    template <class T>
    T& open(std::string_view name, const Value& arg = Value())
    {
        layerSkip(name, true, arg);
        runFor(0.3);
        auto it = qz.layers.find(name);
        EXPECT_NE(it, qz.layers.end()) << name;
        return dynamic_cast<T&>(*it->second);
    }

    static bool isOpen(std::string_view name)
    {
        auto it = qz.layers.find(name);
        return it != qz.layers.end() && it->second->isVisible();
    }

    /// The toast on screen, taken off it (the gate opened again); "" when none shows.
    std::string takeToast()
    {
        auto* toast = scene->getChildByTag(ui::popupTag::tipsBan);
        std::string shown;
        if (toast)
            if (auto* label = toast->findByName<platform::ui::Text>("tips_text"))
                shown = label->getString();
        if (toast)
            toast->removeFromParent();
        ui::resetPopupsForTest();
        return shown;
    }

    /// Presses a node: tap of the harness on the topmost shown node of that name.
    void press(platform::Node* node)
    {
        ASSERT_NE(node, nullptr);
        tapAt(node->getWorldCenter());
    }

    static std::string labelOf(platform::Node* node)
    {
        auto* label = dynamic_cast<platform::ui::Text*>(node);
        return label ? label->getString() : std::string("<no label>");
    }
};

} // namespace game::progtest
