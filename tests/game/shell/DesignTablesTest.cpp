/*
 * Checks the look-ups of the global cfg on small tables stored by hand, then the list of table
 * files and the loading of damaged ones. By-id and by-field searches compare numbers and numeric
 * texts by value, while the type filter and the index also tell the stored types apart. Since cfg
 * and the resource root are shared by the whole process, tests clear what they set.
 */
#include "game/shell/DesignTables.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "platform/files/Files.h"

namespace game {
namespace {

class Tables : public ::testing::Test {
protected:
    // Ids are stored partly as numbers and partly as texts, and under id, Id, ID and IdNumber, so
    // that the look-ups meet each form.
    void SetUp() override
    {
        cfg.clear();
        cfg.setTable(cfg.fileName.payment, Value::parse(R"([
            {"id": 1, "Price": 0.99},
            {"id": "2", "Price": 4.99},
            {"id": "gold_pack", "Price": 9.99}])"));
        cfg.setTable(cfg.fileName.item, Value::parse(R"([
            {"Id": 101001, "Type": 1, "Name": 5101},
            {"Id": 202001, "Type": 2, "Name": 5102},
            {"Id": 203001, "Type": 3, "Name": 5103},
            {"Id": 203002, "Type": "3", "Name": 5104}])"));
        cfg.setTable(cfg.fileName.headConfig, Value::parse(R"([{"ID": 7, "Icon": "head_7.png"}])"));
        cfg.setTable(cfg.fileName.elemResCfg, Value::parse(R"([
            {"IdNumber": 1001, "Path": "a.png"}, {"IdNumber": "1002", "Path": "b.png"}])"));
        cfg.setTable(cfg.fileName.elemCfg, Value::parse(R"([{"Id": 1001}])"));
        // Runs once the tables are stored. Tables that a test stores later are found by id without
        // calling it again.
        cfg.loadData();
    }
    void TearDown() override { cfg.clear(); }
};

// One look-up and the field that identifies the record it should return; name labels the failing
// row.
struct IdCase {
    const char* name;
    std::string_view table;
    Value id;
    const char* field;
    Value expected; // null: the empty record
};

// Both sides are compared as numbers where they can be: the padded 2.0 and the stored text 2 both
// read as 2 and give 4.99. A text that is no number matches only an equal text, so abc finds
// nothing among number ids.
TEST_F(Tables, GetInfoByIdMatchesNumbersAndNumericTextsAlike)
{
    const IdCase cases[] = {
        {"number to number id", cfg.fileName.payment, 1, "Price", 0.99},
        {"text to number id", cfg.fileName.payment, "1", "Price", 0.99},
        {"number to text id", cfg.fileName.payment, 2, "Price", 4.99},
        {"padded text to text id", cfg.fileName.payment, " 2.0", "Price", 4.99},
        {"text id by its text", cfg.fileName.payment, "gold_pack", "Price", 9.99},
        {"Id field", cfg.fileName.item, 202001, "Name", 5102},
        {"ID field", cfg.fileName.headConfig, "7", "Icon", "head_7.png"},
        {"miss", cfg.fileName.payment, 3, "Price", nullptr},
        {"non-numeric text against number ids", cfg.fileName.item, "abc", "Name", nullptr},
        {"table not loaded", "config/Nothing.json", 1, "Price", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Value& record = cfg.getInfoById(c.table, c.id);
        // A miss, even on a table that is not loaded, gives an empty object and not a null value,
        // so callers can read fields with a default without checking first.
        ASSERT_TRUE(record.is_object());
        if (c.expected.is_null())
            EXPECT_TRUE(record.empty());
        else
            EXPECT_EQ(record.value(c.field, Value()), c.expected);
    }
}

TEST_F(Tables, ByIdLookUpsReturnTheStoredRecordTheFirstOfItsIdAndFollowATableStoredAgain)
{
    // The number 5 and the text 5 count as the same id, so the record that stands first in the
    // table wins.
    cfg.setTable(cfg.fileName.task, Value::parse(R"([{"id": 5, "n": "first"}, {"id": "5", "n": "second"}, {"id": 6}])"));
    const Value& hit = cfg.getInfoById(cfg.fileName.task, "5");
    EXPECT_EQ(hit["n"], "first");
    EXPECT_EQ(&hit, &(*cfg.getAllData(cfg.fileName.task))[0]) << "the record itself, not a copy";
    EXPECT_EQ(&cfg.getInfoByIn(cfg.fileName.task, "n", "second"), &(*cfg.getAllData(cfg.fileName.task))[1]);

    // Look-ups in turn in two tables, then one of them replaced: no stale answer.
    EXPECT_EQ(cfg.getInfoById(cfg.fileName.payment, 1)["Price"], 0.99);
    // Replaces the whole table. hit refers into the old one and must not be read from here on;
    // references from look-ups last only as long as their table.
    cfg.setTable(cfg.fileName.task, Value::parse(R"([{"id": 6, "n": "new"}])"));
    EXPECT_TRUE(cfg.getInfoById(cfg.fileName.task, 5).empty());
    EXPECT_EQ(cfg.getInfoById(cfg.fileName.task, 6)["n"], "new");
    EXPECT_EQ(cfg.getInfoByIn(cfg.fileName.task, "n", "new")["id"], 6);
    cfg.clear();
    EXPECT_TRUE(cfg.getInfoById(cfg.fileName.task, 6).empty());
}

TEST_F(Tables, GetInfoByInSearchesANamedField)
{
    // The text 5103 finds the number 5103, as with ids. A field that no record has gives the empty
    // record.
    EXPECT_EQ(cfg.getInfoByIn(cfg.fileName.item, "Name", "5103")["Id"], 203001);
    EXPECT_TRUE(cfg.getInfoByIn(cfg.fileName.item, "Missing", 1).empty());
    EXPECT_TRUE(cfg.getInfoByIn("config/Nothing.json", "Name", 1).empty());
}

// Here 3 and the text 3 are different types: each finds only the record stored in its own form,
// 203001 and 203002. No match gives an empty array, whereas a table that is not loaded gives an
// empty optional.
TEST_F(Tables, GetAllDataByTypeIsTypeStrict)
{
    const auto numbers = cfg.getAllDataByType(cfg.fileName.item, 3);
    ASSERT_TRUE(numbers);
    ASSERT_EQ(numbers->size(), 1u);
    EXPECT_EQ((*numbers)[0]["Id"], 203001);
    const auto texts = cfg.getAllDataByType(cfg.fileName.item, "3");
    ASSERT_EQ(texts->size(), 1u);
    EXPECT_EQ((*texts)[0]["Id"], 203002);
    EXPECT_TRUE(cfg.getAllDataByType(cfg.fileName.item, 9)->empty());
    EXPECT_FALSE(cfg.getAllDataByType("config/Nothing.json", 3));
}

TEST_F(Tables, GetAllDataIsTheTableItself)
{
    // Compares addresses: the caller gets a pointer into cfg.data, not a copy, and null for a
    // table that is not loaded.
    EXPECT_EQ(cfg.getAllData(cfg.fileName.item), &cfg.data.at(std::string(cfg.fileName.item)));
    EXPECT_EQ(cfg.getAllData("config/Nothing.json"), nullptr);
}

// Unlike getInfoById, the index does not convert: 1001 is found only as a number and 1002 only as
// a text, just as they are stored.
TEST_F(Tables, GetInfoByIndexKeysByTheStoredType)
{
    const Value* a = cfg.getInfoByIndex(cfg.fileName.elemResCfg, 1001);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ((*a)["Path"], "a.png");
    EXPECT_EQ(cfg.getInfoByIndex(cfg.fileName.elemResCfg, "1001"), nullptr);
    ASSERT_NE(cfg.getInfoByIndex(cfg.fileName.elemResCfg, "1002"), nullptr);
    EXPECT_EQ(cfg.getInfoByIndex(cfg.fileName.elemResCfg, 1002), nullptr);
    // Only the two indexed tables answer, whatever the others hold.
    EXPECT_EQ(cfg.getInfoByIndex(cfg.fileName.elemCfg, 1001), nullptr);
    // The record does exist, so the null above comes from the table having no index.
    EXPECT_FALSE(cfg.getInfoById(cfg.fileName.elemCfg, 1001).empty());
}

TEST(TableFiles, KeysPathsAndRootKeysAreConsistent)
{
    ASSERT_EQ(kTableFiles.size(), 37u);
    std::set<std::string_view> paths;
    for (const auto& t : kTableFiles) {
        // insert reports false for a path already in the set, which would mean two keys sharing
        // one file.
        EXPECT_TRUE(paths.insert(t.path).second) << t.path;
        if (t.key == "actionCfg")
            EXPECT_EQ(t.rootKey, "List");
        else if (t.key == "musicandefffig")
            EXPECT_EQ(t.rootKey, "ListResourceConfigModel");
        else {
            // Takes the file name after the last slash and cuts the five characters of .json:
            // config/TipsConfig.json becomes TipsConfig, so its root key must be
            // ListTipsConfigModel.
            const auto file = t.path.substr(t.path.rfind('/') + 1);
            EXPECT_EQ(t.rootKey, "List" + std::string(file.substr(0, file.size() - 5)) + "Model") << t.path;
        }
    }
    const TableFileNames names;
    EXPECT_EQ(names.level_all, "config/Checkpoint.json");
    EXPECT_EQ(names.TipsConfig, "config/TipsConfig.json");
    EXPECT_EQ(names.musicandefffig, "config/musicandeff.json");
}

TEST(TableLoading, AMissingOrBrokenTableIsLoggedLeftOutAndReported)
{
    const auto dir = std::filesystem::temp_directory_path() / "lumbrook-shell-tables";
    // Clears what an interrupted run may have left. Both folders are then made by hand because
    // ofstream does not create directories.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "config");
    std::filesystem::create_directories(dir / "app/config");
    for (const auto& t : kTableFiles) {
        // Each file gets one valid record under its own root key. The stream is a temporary, so
        // the file is written out and closed before the next statement.
        std::ofstream(dir / t.path) << Value{{std::string(t.rootKey), Value::array({Value{{"Id", 1}}})}}.dump();
    }
    // Three tables are spoilt in different ways: one is not JSON, one lacks its root key and one
    // is absent. That leaves 37 - 3 = 34 in cfg.data, and init returns false while still loading
    // the rest.
    std::ofstream(dir / "config/ShopConfig.json") << "{ not json";
    std::ofstream(dir / "config/RankConfig.json") << R"({"ListOtherModel": []})";
    std::filesystem::remove(dir / "config/TipsConfig.json");
    platform::Files::setResourceRoot(dir);

    // Created before init so that its messages are captured.
    testing::LogCapture log;
    cfg.clear();
    EXPECT_FALSE(cfg.init());
    EXPECT_EQ(cfg.data.size(), 34u);
    EXPECT_EQ(cfg.getAllData("config/ShopConfig.json"), nullptr);
    EXPECT_TRUE(log.contains("config/ShopConfig.json"));
    EXPECT_TRUE(log.contains("config/RankConfig.json"));
    EXPECT_TRUE(log.contains("config/TipsConfig.json"));
    EXPECT_FALSE(cfg.getInfoById(cfg.fileName.item, 1).empty());

    // The resource root and cfg outlive the test, so neither may go on pointing at the folder
    // removed below or holding its tables.
    platform::Files::setResourceRoot({});
    cfg.clear();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace game
