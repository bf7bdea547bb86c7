#include "platform/files/Files.h"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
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
    const std::regex image(R"re(<image\s+width="(\d+)"\s+height="(\d+)"\s+source="([^"]+)")re");
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(res() / "tileMap_m2")) {
        if (entry.path().extension() != ".tsx")
            continue;
        const std::string text = readAll(entry.path());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), image); it != std::sregex_iterator(); ++it) {
            const std::string path = "tileMap_m2/" + (*it)[3].str();
            const auto size = Files::imageSize(path);
            ASSERT_TRUE(size.has_value()) << path << " named by " << entry.path().filename();
            EXPECT_EQ(size->width, std::stoi((*it)[1].str())) << path;
            EXPECT_EQ(size->height, std::stoi((*it)[2].str())) << path;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(ShippedArt, EveryItemIconAndSoundTheTablesNameExists)
{
    const auto resources = nlohmann::json::parse(readAll(res() / "config" / "ResourceConfig.json"), nullptr, false);
    ASSERT_FALSE(resources.is_discarded());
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

} // namespace
} // namespace platform
