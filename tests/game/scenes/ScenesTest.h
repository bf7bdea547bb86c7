#pragma once
// A headless game with the shell's tables and texts, a fresh event bus, registry, layer manager
// and back-key stack, and the game clock feeding the shell's time helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/start/Managers.h"
#include "game/start/Start.h"
#include "game/layers/SceneAndLayerMgr.h"
#include "game/layers/layerSkip.h"
#include "game/layers/retKeyMgr.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "game/link/NetModule.h"
#include "game/link/ServerDataMgr.h"
#include "platform/files/Files.h"
#include "platform/storage/SecureStorage.h"
#include "platform/storage/Storage.h"
#include "platform/services/Services.h"
#include "platform/testing/Harness.h"
#include "platform/testing/TempDataDir.h"

namespace game::testing {

inline void loadTablesOnce()
{
    static const bool loaded = [] {
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        cfg.init();
        textCfg.init();
        return true;
    }();
    (void)loaded;
}

class ScenesTest : public platform::testing::HeadlessTest {
protected:
    explicit ScenesTest(platform::testing::HarnessOptions options = {}) : HeadlessTest(options) {}

    void SetUp() override
    {
        HeadlessTest::SetUp();
        loadTablesOnce();
        log().expectError("no sheet frame or file of that name");
        start::resetForTest();
        G_event = eventMgr::getInstance();
        loadLayerModule();
        qz.G_retMgr = retKeyMgr::getInstance();
        useGameClock(&clock());
    }

    /// Every manager made as the login scene makes them, with a fresh store; the link has no
    /// connection, so requests are recorded for resend but go nowhere until a test delivers
    /// their replies with reply().
    void startManagers()
    {
        m_data = std::make_unique<platform::testing::TempDataDir>("scenes");
        loadNetModule();
        qz.initGameObj();
    }

    /// Delivers a reply to the oldest waiting callback of the id.
    static void reply(int id, Value somadata)
    {
        char head[8];
        std::snprintf(head, sizeof head, "%03d", id);
        qz.G_net->eventDelivery(Value{{"headData", head}, {"somadata", std::move(somadata)}});
    }
    static Value ok(Value result) { return Value{{"retStatus", 1}, {"retResult", std::move(result)}}; }

    void TearDown() override
    {
        start::resetForTest();
        HeadlessTest::TearDown();
        m_data.reset();
    }

private:
    std::unique_ptr<platform::testing::TempDataDir> m_data;
};

} // namespace game::testing
