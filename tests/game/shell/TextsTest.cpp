/*
 * Tests the lookup of interface texts by key, number or numeric text, and the filling of
 * placeholders. The fixture puts a small translation table into the global cfg, and textCfg.init
 * then builds its language map from the column of the current language. A key is first turned into
 * an id by indexName, and the id then finds the text. Both globals are emptied after each test.
 */
#include "game/shell/Texts.h"

#include <set>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "game/shell/DesignTables.h"

namespace game {
namespace {

class Texts : public ::testing::Test {
protected:
    void SetUp() override
    {
        cfg.clear();
        cfg.setTable(cfg.fileName.translation, Value::parse(R"([
            {"Id": 4, "Test_En": "Shield", "Test_Cn": "护盾"},
            {"Id": 5002, "Test_En": "Power is full", "Test_Cn": "体力已满"},
            {"Id": 5205, "Test_En": "d", "Test_Cn": "天"},
            {"Id": 5097, "Test_En": "Log in", "Test_Cn": "登录"}])"));
        // init reads the table and the language when it is called, so both have to be set first,
        // and a change to either needs another init.
        textCfg._curlangType = "en";
        textCfg.init();
    }
    void TearDown() override
    {
        textCfg._curlangType = "en";
        textCfg.language.clear();
        cfg.clear();
    }
};

TEST_F(Texts, KeysNumbersAndNumericTextsGiveTheSameText)
{
    EXPECT_EQ(getUITx("OnMaxPower"), "Power is full");
    EXPECT_EQ(getUITx(5002), "Power is full");
    EXPECT_EQ(getUITx("5002"), "Power is full");
    EXPECT_EQ(getUITx(Value(5002)), "Power is full");
    EXPECT_EQ(getUITx("Shield"), "Shield");
    EXPECT_EQ(getUITx("4"), "Shield");
    EXPECT_EQ(getUITx("d"), getUITx("year"));
    EXPECT_EQ(getUITx("login"), "Log in");
}

TEST_F(Texts, MissesEachGiveTheirOwnAnswer)
{
    EXPECT_EQ(getUITx(5999), std::nullopt) << "a number without text is absent";
    EXPECT_EQ(getUITx("5999"), std::nullopt);
    EXPECT_EQ(getUITx(Value(50.5)), std::nullopt);
    // Three kinds of miss stay distinguishable: an id without text is nullopt, a known key without
    // text gives its id, and an unknown or empty key gives an empty text.
    EXPECT_EQ(getUITx("logout"), "5197") << "a key whose id has no text gives the id";
    EXPECT_EQ(getUITx("noSuchKey"), "");
    EXPECT_EQ(getUITx(""), "");
    EXPECT_EQ(getUITx(Value()), "");
}

TEST_F(Texts, TheLanguageChoosesTheColumn)
{
    EXPECT_TRUE(textCfg.isEn());
    textCfg._curlangType = "cn";
    textCfg.init();
    EXPECT_EQ(getUITx("OnMaxPower"), "体力已满");
}

TEST_F(Texts, BrokenTranslationRowsAreLoggedAndSkipped)
{
    testing::LogCapture log;
    // The first row has an id that is no number and the second a text that is no string, so only
    // row 8 is kept.
    cfg.setTable(cfg.fileName.translation, Value::parse(R"([
        {"Id": "x", "Test_En": "bad id"}, {"Id": 7, "Test_En": 3}, {"Id": 8, "Test_En": "ok", "Test_Cn": "好"}])"));
    textCfg.init();
    EXPECT_EQ(textCfg.language.size(), 1u);
    EXPECT_EQ(getUITx(8), "ok");
    EXPECT_EQ(log.lines.size(), 4u) << "two rows, each a line and a trace";
}

TEST(TextKeys, TwoHundredEighteenKeysOnTwoHundredThirteenIds)
{
    const auto& keys = textCfg.indexName();
    ASSERT_EQ(keys.size(), 218u);
    std::set<std::string> ids;
    std::size_t inRange = 0;
    for (const auto& [key, id] : keys) {
        ids.insert(id);
        const int n = std::stoi(id);
        // Shield alone uses id 4. The others lie in 5001 to 5215, where 212 of the 215 possible
        // ids are taken.
        EXPECT_TRUE(n == 4 ? key == "Shield" : n >= 5001 && n <= 5215) << key;
    }
    for (const auto& id : ids)
        inRange += id != "4";
    EXPECT_EQ(ids.size(), 213u);
    EXPECT_EQ(inRange, 212u);
    EXPECT_EQ(keys.at("surNum"), keys.at("videoFre"));
    EXPECT_EQ(keys.at("notLock"), keys.at("unLock"));
    EXPECT_EQ(keys.at("curInfinite"), keys.at("infinite"));
    EXPECT_EQ(keys.at("video"), keys.at("watchVideo"));
    EXPECT_EQ(keys.at("exitContent"), "5212");
}

TEST(FillText, NumberedPlaceholders)
{
    EXPECT_EQ(fillText("Left {1}/{2}", {3, 5}), "Left 3/5");
    EXPECT_EQ(fillText("{2} before {1}", {"a", "b"}), "b before a");
    // Only one value is given, so {3} has nothing to insert and {x} is not numbered; both stay as
    // written.
    EXPECT_EQ(fillText("{{1}} {3} {x}", {1}), "{1}} {3} {x}");
    EXPECT_EQ(fillText("Stage {1}", {Value(12.0)}), "Stage 12");
}

} // namespace
} // namespace game
