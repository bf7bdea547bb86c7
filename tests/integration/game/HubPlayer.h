#pragma once
// A new guest past the tutorial (as --guide-start -1) against the stand-in server with the
// shipped tables and the real progression records, and the presses a player makes in the hub.
#include "GameHarness.h"

#include "game/app/ScriptedTap.h"
#include "game/layers/base_layer.h"
#include "game/start/ProgressionRecords.h"
#include "server/StartTables.h"

namespace game::testing {

class HubPlayerTest : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        startServer([this](server::ServiceConfig& s) {
            s.start = server::loadStartTables(LUMBROOK_RES_DIR);
            s.start.guideStart = -1; // as --guide-start -1
            configureServer(s);
        });
        // The real progression records: the timers reply gives the carnival its week.
        setHubServices(std::make_shared<ProgressionRecords>());
        start::loadModules();
        ASSERT_TRUE(serverConfig.applySetting("127.0.0.1:" + std::to_string(port)));
        login = logoScene::create();
        startScene(login);
    }

    /// A test's own server settings, over the ones above.
    virtual void configureServer(server::ServiceConfig&) {}

    /// Logs the new guest in (two taps: register, then log in) and waits for the hub.
    void enterHub()
    {
        play(3.1);
        ASSERT_TRUE(tap("login_btn"));
        ASSERT_TRUE(playUntil([&] { return !login->isLoginInFlight(); }, 10.0));
        ASSERT_TRUE(tap("login_btn"));
        ASSERT_TRUE(playUntil([&] { return app && app->isStarted(); }, 15.0)) << log().dump();
    }

    /// Waits for the reward pop-up to grow in, then taps beside everything to close it.
    void dismissPopup()
    {
        play(1.0);
        tapAt({5.0f, 5.0f});
        play(0.5);
    }

    bool layerShown(std::string_view name) const
    {
        auto it = qz.layers.find(name);
        return it != qz.layers.end() && it->second && it->second->isVisible();
    }
    template <class T>
    std::shared_ptr<T> layer(std::string_view name) const
    {
        auto it = qz.layers.find(name);
        return it == qz.layers.end() ? nullptr : std::dynamic_pointer_cast<T>(it->second);
    }
    /// Presses as --tap does: the topmost shown widget, scrolled into view first.
    bool press(std::string_view spec)
    {
        auto* node = director().getRunningScene()->findShownByName(spec);
        if (!node)
            return false;
        bringIntoView(*node);
        tapAt(node->getWorldCenter());
        return true;
    }
    void closeWith(const char* button, std::string_view name)
    {
        ASSERT_TRUE(press(button)) << name;
        ASSERT_TRUE(playUntil([&] { return !layerShown(name); }, 2.0)) << name;
    }
};

} // namespace game::testing
