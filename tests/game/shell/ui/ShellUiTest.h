#pragma once
// A headless game with the shell's tables and texts loaded from res/, a fresh store in a temp
// directory, recorded audio and a fresh audio manager on qz.G_audio. Sound files are not
// shipped with the tests' resources, so every "music/" path is claimed to exist, save names
// holding "missing".
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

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

/// A fresh data directory per test, so storage starts empty.
class TempDataDir {
public:
    TempDataDir()
    {
        static std::atomic<int> counter{0};
        m_dir = std::filesystem::temp_directory_path() /
                ("lumbrook-shellui-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        platform::Files::setDataDir(m_dir);
        platform::Storage::resetInstance();
    }
    ~TempDataDir()
    {
        platform::Storage::resetInstance();
        platform::Files::setDataDir({});
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

private:
    std::filesystem::path m_dir;
};

class ShellUiTest : public platform::testing::HeadlessTest {
protected:
    explicit ShellUiTest(platform::testing::HarnessOptions options = {}) : HeadlessTest(options) {}

    void SetUp() override
    {
        HeadlessTest::SetUp();
        loadTablesOnce();
        m_data = std::make_unique<TempDataDir>();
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
    std::unique_ptr<TempDataDir> m_data;
    platform::Files::HookHandle m_soundFiles;
};

} // namespace game::testing
