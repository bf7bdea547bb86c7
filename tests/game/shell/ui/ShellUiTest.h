#pragma once
// A headless game with the shell's tables and texts loaded from res/, a fresh store in a temp
// directory, recorded audio and a fresh audio manager on qz.G_audio. Sound files are not
// shipped with the tests' resources, so every "music/" path is claimed to exist, save names
// holding "missing".
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/shell/DesignTables.h"
#include "game/shell/Registry.h"
#include "game/shell/Texts.h"
#include "game/shell/ui/MusicMgr.h"
#include "game/shell/ui/Popups.h"
#include "game/shell/ui/ProgressionServices.h"
#include "platform/files/Files.h"
#include "platform/services/RecordingAudio.h"
#include "platform/services/Services.h"
#include "platform/storage/Storage.h"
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

class ShellUiTest : public platform::testing::HeadlessTest {
protected:
    explicit ShellUiTest(platform::testing::HarnessOptions options = {}) : HeadlessTest(options) {}

    void SetUp() override
    {
        HeadlessTest::SetUp();
        loadTablesOnce();
        m_data = std::make_unique<platform::testing::TempDataDir>("shellui");  // storage starts empty
        audio = std::make_shared<platform::services::RecordingAudio>();
        platform::services::Services::reset();
        platform::services::Services::setAudio(audio);
        m_soundFiles = platform::Files::addExistsHook([](std::string_view path) {
            return path.starts_with("music/") && path.find("missing") == std::string_view::npos;
        });
        // The art is generated apart from the code; tests must not hang on it.
        log().expectError("no sheet frame or file of that name");
        ui::resetPopupsForTest();
        ui::setBagServices(nullptr);
        /// A new audio manager reads the (empty) store, as on a first run.
        newAudioManager();
    }

    void TearDown() override
    {
        qz.G_audio.reset();
        musicMgr::clearInstance();
        ui::setBagServices(nullptr);
        m_soundFiles.reset();
        platform::services::Services::reset();
        m_data.reset();
        HeadlessTest::TearDown();
    }

    void newAudioManager()
    {
        musicMgr::clearInstance();
        qz.G_audio = musicMgr::getInstance();
    }

    std::shared_ptr<platform::services::RecordingAudio> audio;

private:
    std::unique_ptr<platform::testing::TempDataDir> m_data;
    platform::Files::HookHandle m_soundFiles;
};

} // namespace game::testing
