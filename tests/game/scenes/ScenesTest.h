#pragma once
// A headless game with the shell's tables and texts, a fresh event bus, registry, layer manager
// and back-key stack, and the game clock feeding the shell's time helpers.
#include <gtest/gtest.h>

#include <memory>

#include "game/scenes/SceneAndLayerMgr.h"
#include "game/scenes/layerSkip.h"
#include "game/scenes/retKeyMgr.h"
#include "game/shell/DesignTables.h"
#include "game/shell/EventMgr.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "game/shell/ui/Popups.h"
#include "platform/files/Files.h"
#include "platform/services/Services.h"
#include "platform/testing/Harness.h"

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
    void SetUp() override
    {
        HeadlessTest::SetUp();
        loadTablesOnce();
        platform::services::Services::reset();
        log().expectError("no sheet frame or file of that name");
        qz.resetForTest();
        eventMgr::clearInstance();
        G_event = eventMgr::getInstance();
        loadLayerModule();
        retKeyMgr::clearInstance();
        qz.G_retMgr = retKeyMgr::getInstance();
        useGameClock(&clock());
        ui::resetPopupsForTest();
    }

    void TearDown() override
    {
        setLayerHost({});
        clearLayerModules();
        SceneAndLayerMgr::setGuideTrigger({});
        qz.resetForTest();
        retKeyMgr::clearInstance();
        G_slmgr.reset();
        useGameClock(nullptr);
        platform::services::Services::reset();
        HeadlessTest::TearDown();
    }
};

} // namespace game::testing
