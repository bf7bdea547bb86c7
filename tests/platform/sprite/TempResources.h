#pragma once
// A throw-away resource root for tests that need files the game would ship: pictures (a PNG
// header is all the headless platform reads), sheets, maps, armature files.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include <zlib.h>

#include "platform/files/Files.h"

namespace platform::testing {

class TempResources {
public:
    TempResources()
    {
        static int counter = 0;
        m_root = std::filesystem::temp_directory_path() /
            ("lumbrook-media-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        Files::setResourceRoot(m_root);
    }
    ~TempResources()
    {
        Files::reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    TempResources(const TempResources&) = delete;
    TempResources& operator=(const TempResources&) = delete;

    const std::filesystem::path& root() const { return m_root; }

    void write(const std::string& path, std::string_view content) const
    {
        const auto file = m_root / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    /// The signature and IHDR chunk of a PNG of that size.
    void writePng(const std::string& path, std::uint32_t width, std::uint32_t height) const
    {
        std::string ihdr = "IHDR";
        for (const std::uint32_t v : {width, height})
            ihdr += {char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
        ihdr += {8, 6, 0, 0, 0};
        const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(ihdr.data()), static_cast<uInt>(ihdr.size())));
        std::string png = "\x89PNG\r\n\x1a\n";
        png += {0, 0, 0, 13};
        png += ihdr;
        png += {char(crc >> 24), char(crc >> 16 & 0xFF), char(crc >> 8 & 0xFF), char(crc & 0xFF)};
        write(path, png);
    }

private:
    std::filesystem::path m_root;
};

} // namespace platform::testing
