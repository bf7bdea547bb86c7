/*
 * Gives each UI test its own small world: a log sink, a director with a running scene, and an
 * empty resource directory. SetUp builds these in order and TearDown takes them down again,
 * because the director, the frame cache, the file root and the sink are shared by the whole
 * process. A test writes its files, adds widgets to the scene, then moves time on by touches or
 * frames, each of which runs the main loop. A fixture that overrides SetUp must call this one
 * before it uses the scene or writes files.
 */
#pragma once
// A running scene on a fresh director, touches delivered through the real dispatcher one frame
// at a time, a throwaway resource root holding small PNG headers, and captured log lines.
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/scene/Director.h"
#include "platform/sprite/SpriteFrameCache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform::ui::test {

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink captures this, so it must be taken out before the fixture dies. Each line is
        // copied, as a string_view does not own its text.
        m_oldSink = setLogSink([this](LogLevel level, std::string_view line) {
            if (level == LogLevel::Error)
                errors.emplace_back(line);
        });
        Director::resetInstance();
        // Process id and test name keep parallel runs apart. Names of parameterised tests contain
        // a slash, which makes a nested directory, hence create_directories below.
        m_root = std::filesystem::temp_directory_path() /
                 ("lumbrook-ui-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        Files::setResourceRoot(m_root);
        scene = Scene::create();
        director().runWithScene(scene);
        director().mainLoop();
    }

    void TearDown() override
    {
        Director::resetInstance();
        SpriteFrameCache::getInstance().reset();
        Files::reset();
        std::filesystem::remove_all(m_root);
        // Restored last, so errors logged during the teardown steps above still land in this
        // fixture.
        setLogSink(std::move(m_oldSink));
    }

    static Director& director() { return Director::getInstance(); }

    void touch(TouchPhase phase, Vec2 at)
    {
        // Queuing alone delivers nothing; the frame that follows does, so the caller can check the
        // result at once.
        director().queueTouch(phase, at);
        director().mainLoop();
    }
    void tap(Vec2 at)
    {
        touch(TouchPhase::Began, at);
        touch(TouchPhase::Ended, at);
    }
    void runFrames(int n)
    {
        for (int i = 0; i < n; ++i)
            director().mainLoop();
    }

    /// A PNG of that size under the resource root (only its header: nothing here decodes pixels).
    std::string writePng(const std::string& path, std::uint32_t w, std::uint32_t h)
    {
        std::filesystem::create_directories((m_root / path).parent_path());
        std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        for (std::uint32_t v : {w, h}) {
            // Most significant byte first, as PNG requires: 300 becomes 0, 0, 1, 44.
            for (int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(std::uint8_t(v >> shift));
        }
        bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
        std::ofstream(m_root / path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Returned as given, relative to the resource root, so the call can sit directly in a
        // widget's create().
        return path;
    }

    void writeText(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories((m_root / path).parent_path());
        std::ofstream(m_root / path, std::ios::binary) << text;
    }

    ScenePtr scene;
    std::vector<std::string> errors;

private:
    LogSink m_oldSink;
    std::filesystem::path m_root;
};

} // namespace platform::ui::test
