/*
 * These tests read the real resource folder and check that what the data files name is there,
 * without drawing anything. Tilesets are scanned as plain text, config tables are parsed as JSON
 * and sprite sheets are loaded through the frame cache. Names found that way are then looked up
 * through Files, relative to the root the fixture sets. Two of the loops also count their matches,
 * so an empty folder cannot pass unnoticed.
 */
#include "platform/files/Files.h"
#include "platform/sprite/SpriteFrameCache.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string. The JSON tests then fail at is_discarded,
// because empty text does not parse.
std::string readAll(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of attribute `name` in one XML tag's text; empty when absent.
std::string attribute(const std::string& tag, const std::string& name)
{
    // The leading space ties the match to the start of an attribute, so asking for "width" does
    // not find the end of "tilewidth".
    const std::string key = " " + name + "=\"";
    const auto at = tag.find(key);
    if (at == std::string::npos)
        return {};
    const auto start = at + key.size();
    return tag.substr(start, tag.find('"', start) - start);
}

class ShippedArt : public ::testing::Test {
protected:
    void SetUp() override { Files::setResourceRoot(LUMBROOK_RES_DIR); }
    void TearDown() override { Files::setResourceRoot({}); }
    static fs::path res() { return LUMBROOK_RES_DIR; }
};

// Every picture a tileset names is shipped, at the size the tileset declares.
TEST_F(ShippedArt, EveryTilesetPictureExistsAtItsDeclaredSize)
{
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(res() / "tileMap_m2")) {
        if (entry.path().extension() != ".tsx")
            continue;
        const std::string text = readAll(entry.path());
        for (auto at = text.find("<image "); at != std::string::npos; at = text.find("<image ", at + 1)) {
            // The tag text stops before its closing bracket, so an attribute of a later tag cannot
            // be read by mistake.
            const std::string tag = text.substr(at, text.find('>', at) - at);
            const std::string path = "tileMap_m2/" + attribute(tag, "source");
            const auto size = Files::imageSize(path);
            // Stops at the first missing picture, since size is dereferenced below.
            ASSERT_TRUE(size.has_value()) << path << " named by " << entry.path().filename();
            EXPECT_EQ(std::to_string(size->width), attribute(tag, "width")) << path;
            EXPECT_EQ(std::to_string(size->height), attribute(tag, "height")) << path;
            ++checked;
        }
    }
    // Without this the test would pass when no tileset or no image tag was found.
    EXPECT_GT(checked, 100);
}

TEST_F(ShippedArt, EveryItemIconAndSoundTheTablesNameExists)
{
    // With exceptions turned off, bad JSON comes back as a discarded value for the next line to
    // check.
    const auto resources = nlohmann::json::parse(readAll(res() / "config" / "ResourceConfig.json"), nullptr, false);
    ASSERT_FALSE(resources.is_discarded());
    // A set, because many rows may name the same icon and one lookup for each name is enough. Rows
    // with an absent, empty or non-text Icon are passed over.
    std::set<std::string> icons{"201001"};
    for (const auto& table : resources)
        for (const auto& row : table)
            if (row.contains("Icon") && row["Icon"].is_string() && !row["Icon"].get<std::string>().empty())
                icons.insert(row["Icon"].get<std::string>());
    for (const std::string& icon : icons)
        EXPECT_TRUE(Files::fileExists("tex/common/icon/item/" + icon + ".png")) << icon;

    const auto sounds = nlohmann::json::parse(readAll(res() / "config" / "musicandeff.json"), nullptr, false);
    ASSERT_FALSE(sounds.is_discarded());
    for (const auto& row : sounds["ListResourceConfigModel"])
        EXPECT_TRUE(Files::fileExists("music/eff/" + row["musicname"].get<std::string>() + ".mp3")) << row.dump();
    for (const char* tune : {"login", "maincity", "fight"})
        EXPECT_TRUE(Files::fileExists(std::string("music/bgmusic/") + tune + ".mp3")) << tune;
}

// The sheets the game loads open, and each frame is the picture of the path it is named by.
TEST_F(ShippedArt, SheetsHoldTheirFolderPicturesAtTheirSizes)
{
    auto& cache = SpriteFrameCache::getInstance();
    // The cache is shared by the whole process. Clearing it before and after keeps frames of other
    // tests from answering here, and these from leaking out.
    cache.reset();
    for (const char* sheet : {"tileMap_m2/elem/Plist.plist", "tex/common/mainUI/Plist.plist", "tex/common/bag/Plist.plist"}) {
        ASSERT_TRUE(cache.addSpriteFrames(sheet)) << sheet;
        const std::string folder = fs::path(sheet).parent_path().string();
        int frames = 0;
        for (const auto& entry : fs::directory_iterator(res() / folder)) {
            const std::string path = folder + "/" + entry.path().filename().string();
            // Files in the folder that the sheet has no frame for, such as the plist itself, are
            // skipped.
            const auto frame = cache.getSpriteFrame(path);
            if (!frame)
                continue;
            const auto size = Files::imageSize(path);
            ASSERT_TRUE(size.has_value()) << path;
            EXPECT_EQ(frame->rect.size, Size(float(size->width), float(size->height))) << path;
            // An unturned frame is what lets the rect be compared with the file's width and height
            // without swapping them.
            EXPECT_FALSE(frame->rotated);
            ++frames;
        }
        EXPECT_GT(frames, 0) << sheet;
    }
    cache.reset();
}

} // namespace
} // namespace platform
