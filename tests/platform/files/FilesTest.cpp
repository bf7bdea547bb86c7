/*
 * Exercises file access below a resource root: reading, refusing paths that leave the root, asking
 * hooks about files that are not on disk, reading image sizes from headers, and choosing the data
 * and resource directories. The fixture builds a fresh temporary tree for each test and points the
 * root at its res directory; put() fills it. The Files settings are static, so they are reset
 * before and after each test.
 */
#include "platform/files/Files.h"

#include "platform/core/Log.h"
#include "platform/testing/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

using testing::LogCapture;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep test processes running side by side out of each
        // other's directories. Anything left under the same name is removed first.
        m_root = fs::temp_directory_path() / ("lumbrook-files-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "res" / "config");
        Files::reset();
        Files::setResourceRoot(m_root / "res");
    }
    void TearDown() override
    {
        Files::reset();
        fs::remove_all(m_root);
    }
    void put(const std::string& path, const std::string& bytes)
    {
        fs::create_directories((m_root / "res" / path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file can be read at once. Binary mode keeps line endings as given.
        std::ofstream(m_root / "res" / path, std::ios::binary) << bytes;
    }
    fs::path m_root;
};

TEST_F(FilesTest, ReadsTextRelativeToTheResourceRoot)
{
    put("config/Item.json", "{\"ListItemModel\": []}\n");
    EXPECT_TRUE(Files::exists("config/Item.json"));
    EXPECT_EQ(Files::readText("config/Item.json"), "{\"ListItemModel\": []}\n");
    EXPECT_EQ(Files::resolve("config/Item.json"), m_root / "res" / "config" / "Item.json");
}

TEST_F(FilesTest, KeepsBinaryBytesIntact)
{
    // The explicit length is needed because the literal contains a NUL, where a plain conversion
    // would stop.
    const std::string bytes("a\0b\r\n\xff", 6);
    put("raw.bin", bytes);
    auto read = Files::readBytes("raw.bin");
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
}

TEST_F(FilesTest, MissingFileLogsOnceOnReadButNotOnExists)
{
    LogCapture log;
    log.expectError("");
    EXPECT_FALSE(Files::exists("config/None.json"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    EXPECT_FALSE(Files::readText("config/None.json"));
    ASSERT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.hasError("config/None.json"));
    // A directory is not a file to read.
    EXPECT_FALSE(Files::readText("config"));
    EXPECT_FALSE(Files::exists("config"));
}

TEST_F(FilesTest, RefusesPathsThatLeaveTheRoot)
{
    // A file beside the root that an escaping path would reach.
    std::ofstream(m_root / "secret.txt") << "outside";
    // The list mixes relative climbs, absolute paths and an embedded NUL. "config/.." is refused
    // as well, though it only leads back to the root itself.
    const std::vector<std::string> refused = {
        "../secret.txt", "config/../../secret.txt", "config/..", "..", "/etc/passwd",
        (m_root / "secret.txt").string(), "", std::string("config/a\0b", 10),
    };
    for (const std::string& path : refused) {
        LogCapture log;
        log.expectError("");
    log.expectError("");
        EXPECT_FALSE(Files::readText(path)) << path;
        EXPECT_FALSE(Files::exists(path)) << path;
        EXPECT_FALSE(Files::resolve(path)) << path;
        // One error from each of the three calls. Unlike a file that is merely missing, a refused
        // path is logged by exists() too.
        EXPECT_EQ(log.count(LogLevel::Error), 3u) << path;
    }
    // Single dots do not climb, so they are accepted.
    put("config/./ok.txt", "ok");
    EXPECT_EQ(Files::readText("./config/./ok.txt"), "ok");
}

TEST_F(FilesTest, ExistsHookCountsUntilItsHandleGoes)
{
    std::vector<std::string> asked;
    {
        Files::HookHandle hook = Files::addExistsHook([&](std::string_view path) {
            asked.emplace_back(path);
            return path == "ui/frame_01.png";
        });
        EXPECT_TRUE(Files::exists("ui/frame_01.png"));
        // fileExists() looks at the disk only and does not ask the hook, so this call adds nothing
        // to asked.
        EXPECT_FALSE(Files::fileExists("ui/frame_01.png"));
        EXPECT_FALSE(Files::exists("ui/frame_02.png"));

        Files::HookHandle moved = std::move(hook);
        // Resetting the moved-from handle must not remove the hook, which now belongs to moved and
        // goes when the block ends.
        hook.reset();
        EXPECT_TRUE(Files::exists("ui/frame_01.png"));
    }
    EXPECT_FALSE(Files::exists("ui/frame_01.png"));
    EXPECT_EQ(asked, (std::vector<std::string>{"ui/frame_01.png", "ui/frame_02.png", "ui/frame_01.png"}));

    // A real file answers without asking the hooks; a refused path never reaches them.
    put("ui/real.png", "x");
    // This hook says yes to everything, so the false for the refused path below shows that it was
    // not consulted.
    auto hook = Files::addExistsHook([&](std::string_view path) { asked.emplace_back(path); return true; });
    asked.clear();
    EXPECT_TRUE(Files::exists("ui/real.png"));
    LogCapture log;
    log.expectError("");
    EXPECT_FALSE(Files::exists("../ui/real.png"));
    EXPECT_TRUE(asked.empty());
}

// Most significant byte first, as PNG stores its numbers: 1136 is 0x470 and becomes 00 00 04 70.
std::string be32(std::uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// Only the start of a PNG: signature, length 13, IHDR, then 4 + 4 + 5 bytes of content. The
// checksum is left at zero, so the size reader must not depend on it.
std::string png(std::uint32_t w, std::uint32_t h)
{
    return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(w) + be32(h) + std::string("\x08\x06\x00\x00\x00", 5) + be32(0);
}

// The length of a JPEG segment counts its own two bytes but not the marker, so a body of 20 bytes
// is stored as 22.
std::string segment(char marker, const std::string& body)
{
    const auto length = body.size() + 2;
    return std::string{'\xff', marker, char(length >> 8), char(length)} + body;
}

// A frame header stores the height before the width, so a reader that swaps them fails on 640 by
// 480. Three components of three bytes each follow.
std::string sof(char marker, int w, int h)
{
    return segment(marker, std::string{8, char(h >> 8), char(h), char(w >> 8), char(w), 3} + std::string(9, '\x11'));
}

struct ImageCase {
    const char* name;
    std::string bytes;
    // No value means that the bytes must be rejected.
    std::optional<ImageSize> size;
};

TEST_F(FilesTest, ImageSizeFromHeaders)
{
    const std::string soi("\xff\xd8", 2);
    const std::string app0 = segment('\xe0', std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14));
    const std::string exif = segment('\xe1', "Exif" + std::string(3000, '\0'));
    const std::string dht = segment('\xc4', std::string(20, '\x01'));
    // The truncated PNG stops after 20 bytes, just behind the width. Marker c4 lies among the
    // frame markers but holds tables, so it must be skipped, not read as a frame. A segment length
    // of 0 is less than its own two bytes, and following it would not move past the segment.
    const std::vector<ImageCase> cases = {
        {"png", png(1136, 640), ImageSize{1136, 640}},
        {"png 1x1", png(1, 1), ImageSize{1, 1}},
        {"png zero width", png(0, 10), std::nullopt},
        {"png truncated", png(300, 200).substr(0, 20), std::nullopt},
        {"png without IHDR first", std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + "tEXt" + be32(3) + be32(4), std::nullopt},
        {"jpeg baseline", soi + app0 + sof('\xc0', 640, 480), ImageSize{640, 480}},
        {"jpeg progressive after exif and tables", soi + exif + dht + sof('\xc2', 97, 3001), ImageSize{97, 3001}},
        {"jpeg with fill bytes", soi + "\xff\xff" + app0 + sof('\xc1', 5, 6), ImageSize{5, 6}},
        {"jpeg scan before frame", soi + segment('\xda', "xx") + sof('\xc0', 5, 6), std::nullopt},
        {"jpeg truncated frame", soi + app0 + sof('\xc0', 640, 480).substr(0, 6), std::nullopt},
        {"jpeg segment longer than file", soi + std::string("\xff\xe0\xff\xff", 4), std::nullopt},
        {"jpeg zero length segment", soi + std::string("\xff\xe0\x00\x00", 4) + sof('\xc0', 5, 6), std::nullopt},
        {"gif", "GIF89a\x10\x00\x10\x00", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const ImageCase& c : cases) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        EXPECT_EQ(Files::imageSizeFromBytes(data, c.bytes.size()), c.size) << c.name;
    }
}

TEST_F(FilesTest, ImageSizeOfAFileLogsWhatItCannotRead)
{
    put("img/a.png", png(48, 32));
    put("img/notes.txt", "hello");
    EXPECT_EQ(Files::imageSize("img/a.png"), (ImageSize{48, 32}));
    LogCapture log;
    log.expectError("");
    // The file exists but has no known image header; it logs one error, just as the missing file
    // does.
    EXPECT_FALSE(Files::imageSize("img/notes.txt"));
    EXPECT_FALSE(Files::imageSize("img/missing.png"));
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST_F(FilesTest, DirectoriesComeFromSetterThenEnvironmentThenDefault)
{
    const char* oldData = std::getenv("LUMBROOK_DATA_DIR");
    // Copied at once, because the pointer from getenv() may no longer be valid after setenv().
    const std::string savedData = oldData ? oldData : "";
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";

    ::setenv("LUMBROOK_DATA_DIR", (m_root / "env-data").c_str(), 1);
    // An empty path withdraws the setter's choice, so the environment decides again.
    Files::setDataDir({});
    EXPECT_EQ(Files::getDataDir(), m_root / "env-data");
    Files::setDataDir(m_root / "set-data");
    EXPECT_EQ(Files::getDataDir(), m_root / "set-data");
    EXPECT_TRUE(Files::ensureDataDir());
    EXPECT_TRUE(fs::is_directory(m_root / "set-data"));

    Files::setDataDir({});
    ::unsetenv("LUMBROOK_DATA_DIR");
    ::setenv("XDG_DATA_HOME", (m_root / "xdg").c_str(), 1);
    // With no directory of its own named, the data goes into a subdirectory of XDG_DATA_HOME.
    EXPECT_EQ(Files::getDataDir(), m_root / "xdg" / "lumbrook");

    ::setenv("LUMBROOK_RES_DIR", (m_root / "env-res").c_str(), 1);
    Files::setResourceRoot({});
    EXPECT_EQ(Files::getResourceRoot(), m_root / "env-res");
    ::unsetenv("LUMBROOK_RES_DIR");
    // No setter call comes between the two reads, so the environment must be looked at on each
    // call. What remains is the default compiled in through the macro.
    EXPECT_EQ(Files::getResourceRoot(), fs::path(LUMBROOK_RES_DIR));

    // A variable that was unset before is unset again rather than left with an empty value, since
    // later tests in this process share the environment.
    oldData ? ::setenv("LUMBROOK_DATA_DIR", savedData.c_str(), 1) : ::unsetenv("LUMBROOK_DATA_DIR");
    oldXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
}

TEST_F(FilesTest, EnsureDataDirLogsWhenItCannotCreate)
{
    // A regular file stands where a parent directory is needed, so creation fails whatever
    // permissions the test runs with.
    std::ofstream(m_root / "plain-file") << "x";
    Files::setDataDir(m_root / "plain-file" / "data");
    LogCapture log;
    log.expectError("");
    EXPECT_FALSE(Files::ensureDataDir());
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

} // namespace
} // namespace platform
