// The shipped design data checked as a whole: every table loads, and every id that the
// constants, the tables and the texts refer to names something that exists.
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/shell/Constants.h"
#include "game/shell/DesignTables.h"
#include "game/shell/Texts.h"
#include "game/shell/Utils.h"
#include "platform/files/Files.h"

namespace game {
namespace {

// The board's tables; the checks that need them run once they exist.
const std::set<std::string_view> kBoardTables = {
    "config/Checkpoint.json", "config/CheckpointCookie.json", "config/CheckpointBoss.json",
    "config/CheckpointTower.json", "config/CheckpointRiver.json", "config/CheckpointMole.json",
    "config/CheckpointNormal.json", "config/ActivityCheckpoint.json", "config/ElementConfig.json",
    "app/config/actionCfg.json",
};

// The tables and texts live in the globals cfg and textCfg and are loaded once for the whole
// suite. A test that changes them has to put them back, since the tests after it read the same
// objects.
class ShippedData : public ::testing::Test {
protected:
    // The resource root is set before the two init calls. The result of cfg.init() is only stored
    // here, so that the first test can name the tables that failed before it reports the overall
    // result.
    static void SetUpTestSuite()
    {
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        cfg.clear();
        s_complete = cfg.init();
        textCfg.init();
    }
    // Empties the globals and resets the root, so suites that run later in the same process do not
    // start with the shipped data.
    static void TearDownTestSuite()
    {
        cfg.clear();
        textCfg.language.clear();
        platform::Files::setResourceRoot({});
    }

    // A table that did not load yields an empty array, so loops over it run zero times and their
    // checks pass. The missing table itself is reported by EveryTableLoadsAsAListOfRecords. The
    // reference points at the data cfg holds, not at a copy.
    static const Value& rows(std::string_view path)
    {
        static const Value none = Value::array();
        const Value* list = cfg.getAllData(path);
        return list ? *list : none;
    }
    static bool loaded(std::string_view path) { return cfg.getAllData(path) != nullptr; }

    // Rewards and prices mix ids of two tables, items and game resources, so a match in either one
    // is enough.
    static bool isItemOrResource(const Value& id)
    {
        return !cfg.getInfoById(cfg.fileName.item, id).empty() || !cfg.getInfoById(cfg.fileName.gameRes, id).empty();
    }
    // Takes a numeric text id or a text key. An absent or empty text fails at once; a key needs
    // the further test below, because its answer can be non-empty without being a real text.
    static bool hasText(const Value& idOrKey)
    {
        const auto t = getUITx(idOrKey);
        if (!t || t->empty())
            return false;
        // A key whose id has no text answers with the id itself.
        return !idOrKey.is_string() || readNumber(idOrKey) || *t != textCfg.indexName().find(idOrKey.get<std::string>())->second;
    }

    /// Each item id of an item list text ("101002_500|202001_2"), or of one pair.
    static std::vector<Value> itemIds(const Value& field)
    {
        // For "101002_500|202001_2" the split at '|' gives two entries, and the part before '_'
        // gives the ids 101002 and 202001; the amounts are dropped. A field that is not text
        // yields no ids, so callers treat it as naming nothing.
        std::vector<Value> ids;
        if (!field.is_string())
            return ids;
        for (const auto& entry : splitText(field.get<std::string>(), '|')) {
            const Value parts = string_splite(entry, '_');
            if (!parts.empty())
                ids.push_back(parts[0]);
        }
        return ids;
    }

    // A row without the field reads as null, which itemIds turns into an empty list, so the field
    // may be left out. Only ids that are written down have to exist.
    void expectItems(std::string_view path, const char* field)
    {
        for (const Value& row : rows(path)) {
            for (const Value& id : itemIds(row.value(field, Value()))) {
                EXPECT_TRUE(isItemOrResource(id)) << path << " " << row.dump() << ": " << field << " names " << id;
            }
        }
    }
    // With optional set, a missing or empty field is passed over. Without it every row has to name
    // a text, and a missing field goes to hasText as null.
    void expectTexts(std::string_view path, const char* field, bool optional = false)
    {
        for (const Value& row : rows(path)) {
            const Value v = row.value(field, Value());
            if (optional && (v.is_null() || v == ""))
                continue;
            EXPECT_TRUE(hasText(v)) << path << " " << row.dump() << ": " << field << " has no text";
        }
    }
    // Looks each row's value up in one column of the target table. The skip predicate lets through
    // values that mean "none", such as -1 or an empty text, and sees null when the row lacks the
    // field. Without a predicate every row is checked.
    void expectRef(std::string_view path, const char* field, std::string_view target, const char* targetField,
                   std::function<bool(const Value&)> skip = {})
    {
        for (const Value& row : rows(path)) {
            const Value v = row.value(field, Value());
            if (skip && skip(v))
                continue;
            EXPECT_FALSE(cfg.getInfoByIn(target, targetField, v).empty())
                << path << " " << row.dump() << ": " << field << " " << v << " is no " << targetField << " of " << target;
        }
    }

    // Written once in SetUpTestSuite and read by the first test.
    static inline bool s_complete = false;
};

TEST_F(ShippedData, EveryTableLoadsAsAListOfRecords)
{
    for (const auto& t : kTableFiles) {
        EXPECT_TRUE(loaded(t.path)) << t.path << " did not load";
        // Later tests index rows by field name, which needs each row to be an object.
        for (const Value& row : rows(t.path)) {
            EXPECT_TRUE(row.is_object()) << t.path << ": " << row.dump();
        }
    }
    // Comes after the loop so that a failed load is first reported with the path of its table.
    EXPECT_TRUE(s_complete);
}

TEST_F(ShippedData, IdsIndexedByNumberAreNumbersAndUnique)
{
    for (const auto& t : kTableFiles) {
        // These two are keyed differently. Resource rows are checked by IdNumber below, and sound
        // rows use text ids, which SoundsTheShellPlaysHaveRecords looks at.
        if (t.key == "musicandefffig" || t.key == "elemResCfg")
            continue;
        // A new set for each table: ids must be unique within a table, while two tables may use
        // the same number.
        std::set<double> seen;
        for (const Value& row : rows(t.path)) {
            // The tables spell the id column in three ways. The first one found wins, in the order
            // id, Id, ID, and a row with none of them is skipped as having no id.
            const Value id = row.contains("id") ? row["id"] : row.contains("Id") ? row["Id"] : row.value("ID", Value());
            if (id.is_null())
                continue;
            EXPECT_TRUE(id.is_number()) << t.path << ": id " << id.dump() << " is not a number";
            if (const auto n = readNumber(id)) {
                EXPECT_TRUE(seen.insert(*n).second) << t.path << ": id " << *n << " twice";
            }
        }
    }
    std::set<Value> res;
    for (const Value& row : rows(cfg.fileName.elemResCfg)) {
        // Stops the test before the next line would index a row that lacks the field.
        ASSERT_TRUE(row.contains("IdNumber")) << row.dump();
        EXPECT_TRUE(res.insert(row["IdNumber"]).second) << "ResourceConfig IdNumber twice: " << row["IdNumber"];
    }
}

TEST_F(ShippedData, NamedItemIdsAndConstantsResolve)
{
    for (const auto& [name, id] : itemIdMap::all) {
        EXPECT_TRUE(isItemOrResource(id)) << "itemIdMap." << name << " " << id;
    }
    // Power and the player resources below must be in the resource table itself; an item with the
    // same id would not do. The boosters further down must likewise be items.
    EXPECT_FALSE(cfg.getInfoById(cfg.fileName.gameRes, kPowerResId).empty());
    for (const auto& r : playerResCfg) {
        EXPECT_FALSE(cfg.getInfoById(cfg.fileName.gameRes, r.itemId).empty()) << r.pIn;
    }
    for (const int id : C_::elemCfgNumId::all) {
        EXPECT_FALSE(cfg.getInfoById(cfg.fileName.item, id).empty()) << "booster " << id;
    }
    // Every item has an icon.
    for (const Value& row : rows(cfg.fileName.item)) {
        EXPECT_NE(cfg.getInfoByIndex(cfg.fileName.elemResCfg, row["Id"]), nullptr) << "no icon for " << row["Id"];
    }
}

TEST_F(ShippedData, LayerNamesAndPaths)
{
    // Together the two loops check both directions: each layer name except mainScene has a path,
    // and each row of the path table belongs to a known name.
    for (const auto name : C_::layerName::all) {
        if (name == C_::layerName::mainScene) {
            EXPECT_FALSE(C_::layerPath(name));
        }
        else
            ASSERT_TRUE(C_::layerPath(name)) << name;
    }
    std::set<std::string_view> paths;
    for (const auto& e : C_::layerPathTable) {
        EXPECT_NE(std::find(C_::layerName::all.begin(), C_::layerName::all.end(), e.name), C_::layerName::all.end());
        EXPECT_TRUE(paths.insert(e.path).second) << e.path;
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the path begins with this prefix.
        EXPECT_EQ(e.path.rfind("app.gamelogic.", 0), 0u) << e.path;
    }
}

TEST_F(ShippedData, EveryItemARewardPriceOrCostNamesExists)
{
    // Each pair is a table and a column written in the item list form that itemIds reads. A new
    // column of that form is covered by adding it here.
    const std::pair<std::string_view, const char*> lists[] = {
        {cfg.fileName.signIn, "Reward"},       {cfg.fileName.task, "Awards"},
        {cfg.fileName.carnivalAward, "Reward"}, {cfg.fileName.mail, "Reward"},
        {cfg.fileName.rank, "Reward"},          {cfg.fileName.videoAward, "Award"},
        {cfg.fileName.worldBossAward, "Award"}, {cfg.fileName.resurrection, "Award"},
        {cfg.fileName.giftPackage, "Content"},  {cfg.fileName.rewardPool, "Content"},
        {cfg.fileName.rewardPool, "Price"},     {cfg.fileName.shopConfig, "Price"},
        {cfg.fileName.shopConfig, "Give"},      {cfg.fileName.cardConfig, "Limit_Num"},
        {cfg.fileName.cardUnlock, "Unlock"},    {cfg.fileName.item, "Price1"},
        {cfg.fileName.item, "Price2"},          {cfg.fileName.level_all, "Award"},
        {cfg.fileName.level_all_activity, "Award"},
    };
    for (const auto& [path, field] : lists)
        expectItems(path, field);
    for (const Value& row : rows(cfg.fileName.shopConfig)) {
        // For a package, Content is the id of a gift package rather than an item list.
        // RowsNamedByOtherRowsExist checks that case.
        if (row["Type"] != C_::ShopItemType::package)
            for (const Value& id : itemIds(row["Content"])) {
                EXPECT_TRUE(isItemOrResource(id)) << row.dump();
            }
    }
    // The predicate serves as an alternative here, not as a "none" value: an id known as an item
    // or a resource is accepted, and anything else fails the lookup in the item table.
    expectRef(cfg.fileName.probability, "ItemId", cfg.fileName.item, "Id",
              [](const Value& v) { return isItemOrResource(v); });
    // Time-limited items name the item they stand in for.
    for (const Value& row : rows(cfg.fileName.item)) {
        // The meaning of Limited depends on the type: the id of another item for the two
        // time-limited kinds, a positive number for infinite power. A value that cannot be read as
        // a number counts as 0 and fails.
        const int type = row.value("Type", 0);
        if (type == C_::itemType::timeLiPreSP || type == C_::itemType::timeLiBatSP) {
            EXPECT_FALSE(cfg.getInfoById(cfg.fileName.item, row["Limited"]).empty()) << row.dump();
        }
        if (type == C_::itemType::infinitePower) {
            EXPECT_GT(readNumber(row["Limited"]).value_or(0), 0) << row.dump();
        }
    }
    // Stage gifts of kind 1 list items.
    for (const Value& row : rows(cfg.fileName.level_all)) {
        // Gifts are separated by ',' and each is "kind:value". "1:101002_500" splits into "1" and
        // "101002_500", so id 101002 is looked up. Entries of other kinds are not checked.
        for (const auto& entry : splitText(row.value("Gift", std::string()), ',')) {
            const auto parts = splitText(entry, ':');
            if (parts.size() == 2 && parts[0] == "1")
                for (const Value& id : itemIds(Value(parts[1]))) {
                    EXPECT_TRUE(isItemOrResource(id)) << row.dump();
                }
        }
    }
}

TEST_F(ShippedData, RowsNamedByOtherRowsExist)
{
    // Two spellings of "no reference": the field is missing or null, or it holds an empty text.
    const auto emptyOrNone = [](const Value& v) { return v.is_null() || v == ""; };
    expectRef(cfg.fileName.shopConfig, "Payment", cfg.fileName.payment, "id", emptyOrNone);
    expectRef(cfg.fileName.rewardPool, "Payment", cfg.fileName.payment, "id", emptyOrNone);
    expectRef(cfg.fileName.shopConfig, "Discount_icon", cfg.fileName.elemResCfg, "IdNumber", emptyOrNone);
    expectRef(cfg.fileName.headConfig, "ResourcePath", cfg.fileName.elemResCfg, "IdNumber");
    expectRef(cfg.fileName.worldBoss, "Display", cfg.fileName.elemResCfg, "IdNumber");
    expectRef(cfg.fileName.cardConfig, "SkillId", cfg.fileName.cardSkills, "Id");
    // Group and Next point back into the card table itself. A Next of -1 means there is no further
    // card.
    expectRef(cfg.fileName.cardConfig, "Group", cfg.fileName.cardConfig, "Id");
    expectRef(cfg.fileName.cardConfig, "Next", cfg.fileName.cardConfig, "Id", [](const Value& v) { return v == -1; });
    expectRef(cfg.fileName.cardUnlock, "CardId", cfg.fileName.cardConfig, "Id");
    expectRef(cfg.fileName.guideFuncConfig, "Index", cfg.fileName.guideConfig, "Id",
              [](const Value& v) { return v == -1; });
    // Next is compared with the text "-1" here, whereas Index above uses the number -1. The two do
    // not compare equal, so each column needs its own predicate.
    expectRef(cfg.fileName.guideConfig, "Next", cfg.fileName.guideConfig, "Id",
              [](const Value& v) { return v == "" || v == "-1"; });
    for (const Value& row : rows(cfg.fileName.shopConfig)) {
        // The other half of the shop check: packages name a row of the gift package table.
        if (row["Type"] == C_::ShopItemType::package) {
            EXPECT_FALSE(cfg.getInfoById(cfg.fileName.giftPackage, row["Content"]).empty()) << row.dump();
        }
    }
    for (const Value& row : rows(cfg.fileName.activity)) {
        // OpenType is "kind:value", and for kind 1 the value is a world boss id. The size is
        // asserted first because open[1] is read below.
        const auto open = splitText(row["OpenType"].get<std::string>(), ':');
        ASSERT_EQ(open.size(), 2u) << row.dump();
        if (open[0] == "1") {
            EXPECT_FALSE(cfg.getInfoById(cfg.fileName.worldBoss, open[1]).empty()) << row.dump();
        }
        // The activity stages are checked only when their table is loaded; otherwise every stage
        // would be reported as missing. CheckpointID lists several stages separated by '|'.
        if (loaded(cfg.fileName.level_all_activity)) {
            for (const auto& stage : splitText(row["CheckpointID"].get<std::string>(), '|')) {
                EXPECT_FALSE(cfg.getInfoByIn(cfg.fileName.level_all_activity, "CheckpointId", stage).empty())
                    << "world-boss stage " << stage;
            }
        }
    }
    // The card choice falls back on these two rows.
    EXPECT_FALSE(cfg.getInfoById(cfg.fileName.rewardPool, 10067).empty());
    EXPECT_FALSE(cfg.getInfoById(cfg.fileName.rewardPool, 10001).empty());
    // The first-hero choice offers these two.
    EXPECT_FALSE(cfg.getInfoById(cfg.fileName.cardConfig, 3001001).empty());
    EXPECT_FALSE(cfg.getInfoById(cfg.fileName.cardConfig, 3001006).empty());
}

// First checks every row of the script on its own, then follows the Next links of the newcomer
// run, and last follows the feature runs, which must not share rows with it.
TEST_F(ShippedData, TheTutorialScriptResolvesFromItsFirstRowToItsEnd)
{
    std::map<long long, Value> byId;
    // Holds the typeID values, the progress numbers a save can refer to. An unreadable one is
    // stored as -2 so that it cannot be mistaken for -1, which means finished.
    std::set<long long> progress;
    for (const Value& row : rows(cfg.fileName.guideConfig)) {
        const auto id = readInteger(row.value("Id", Value()));
        ASSERT_TRUE(id) << row.dump();
        byId[*id] = row;
        progress.insert(readInteger(row["typeID"]).value_or(-2));
    }
    ASSERT_FALSE(byId.empty());
    const auto hero = [](const std::string& id) { return !cfg.getInfoById(cfg.fileName.cardConfig, Value(id)).empty(); };
    const std::set<std::string> targets = {"start_game_bt", "cardLayer", "card_change_bt", "item_bg203001",
                                           "battle_sp_elem", "start_bt", "upLv_card", "change_card", "item_lock_1"};
    // These targets need a hint text in Content1 when Towho is "0".
    const std::set<std::string> afterLayer = {"start_bt", "upLv_card", "change_card", "item_lock_1"};
    // Brings numbers and texts to one form: a number -1 and a text "-1" both come out as "-1", and
    // a missing or null field as an empty string. The comparisons below rely on this.
    const auto field = [](const Value& row, const char* name) {
        const Value v = row.value(name, Value());
        return v.is_string() ? v.get<std::string>() : v.is_null() ? std::string() : v.dump();
    };
    // What each row draws names something that exists.
    for (const auto& [id, row] : byId) {
        const std::string who = field(row, "Who"), towho = field(row, "Towho");
        const auto parts = splitText(who, ':');
        // The row's Type decides how Who is read. A Type that cannot be read becomes 0 and lands
        // in the default case as a failure.
        switch (readInteger(row["Type"]).value_or(0)) {
        case 1:
            EXPECT_TRUE(who == "-1" || hero(who)) << "row " << id << " speaker " << who;
            EXPECT_TRUE(towho.empty() || towho == "0" || hero(towho)) << "row " << id << " second hero " << towho;
            break;
        // Who is "style:target", as in "1:start_bt". The assert guards the reads of parts[1].
        case 2:
            ASSERT_EQ(parts.size(), 2u) << "row " << id;
            EXPECT_TRUE(parts[0] == "1" || parts[0] == "2" || parts[0] == "3") << "row " << id << " style " << parts[0];
            EXPECT_TRUE(targets.contains(parts[1])) << "row " << id << " target " << parts[1];
            if (towho == "0" && afterLayer.contains(parts[1])) {
                EXPECT_FALSE(field(row, "Content1").empty()) << "row " << id << ": its hint comes after the layer";
            }
            break;
        case 3:
            EXPECT_TRUE(who == "14001" || who == "14002") << "row " << id;
            break;
        case 4:
            ASSERT_EQ(parts.size(), 2u) << "row " << id;
            // Who is "kind:id". Kind 1 names an element, kind 2 an item or resource, and any other
            // kind fails in the else branch.
            if (parts[0] == "1") {
                EXPECT_FALSE(cfg.getInfoById(cfg.fileName.elemCfg, Value(parts[1])).empty()) << "row " << id;
            } else {
                EXPECT_TRUE(parts[0] == "2" && isItemOrResource(Value(parts[1]))) << "row " << id << " card " << who;
            }
            break;
        // Who holds two cells as four numbers joined by '_', each from 1 to 9. An unreadable
        // number becomes 0 and falls outside that range.
        case 5: {
            const auto cells = splitText(who, '_');
            ASSERT_EQ(cells.size(), 4u) << "row " << id;
            std::vector<int> n;
            for (const auto& c : cells)
                n.push_back(static_cast<int>(readInteger(Value(c)).value_or(0)));
            for (int v : n) {
                EXPECT_TRUE(v >= 1 && v <= 9) << "row " << id << " cell " << who;
            }
            // "3_4_3_5" gives 0 + 1 = 1, a valid swap. A diagonal pair gives 2 and the same cell
            // twice gives 0, so both fail.
            EXPECT_EQ(std::abs(n[0] - n[2]) + std::abs(n[1] - n[3]), 1) << "row " << id << ": a swap of neighbours";
            break;
        }
        default:
            ADD_FAILURE() << "row " << id << " has Type " << row["Type"];
        }
        // Both fields may be empty; otherwise they have to be one of the event names listed here.
        const std::string wait = field(row, "ExecCondition"), trigger = field(row, "TriggerEvent");
        EXPECT_TRUE(wait.empty() || wait == "name_selected" || wait == "choose_role" || wait == "gxhd_hided"
                    || wait == "eliminate")
            << "row " << id << " waits on " << wait;
        EXPECT_TRUE(trigger.empty() || trigger == "setName" || trigger == "chooseRole") << "row " << id << " " << trigger;
    }
    // The newcomer run, from the row the server gives a new player: every row of it is reached,
    // every value it saves is the progress of a row (or -1, finished), and it ends.
    const Value& first = rows(cfg.fileName.guideConfig)[0];
    const long long start = readInteger(first["typeID"]).value_or(-2);
    std::set<long long> reached;
    // Row 24 is where a lost first stage resumes (the lose panel jumps there).
    std::vector<long long> todo{readInteger(first["Id"]).value_or(0), 24};
    bool ends = false;
    while (!todo.empty()) {
        const long long id = todo.back();
        todo.pop_back();
        // A row already seen is not followed again, so chains that join or loop still let the walk
        // finish.
        if (!reached.insert(id).second)
            continue;
        ASSERT_TRUE(byId.contains(id)) << "no row " << id;
        const Value& row = byId[id];
        // In the newcomer run IsRecord is a flag made of the digits 0 and 1, or empty. Feature
        // runs store a name in the same column.
        EXPECT_EQ(field(row, "IsRecord").find_first_not_of("01"), std::string::npos) << "row " << id;
        if (readInteger(row["IsRecord"]) == 1) {
            // Only a row with IsRecord 1 saves, and what it saves is NextTypeID. That number must
            // be the typeID of some row, or a saved game could not be matched to a place in the
            // script.
            const long long saved = readInteger(row["NextTypeID"]).value_or(-2);
            EXPECT_TRUE(saved == -1 || progress.contains(saved)) << "row " << id << " saves " << saved;
        }
        const std::string next = field(row, "Next");
        if (next.empty() || next == "-1")
            ends = true;
        else
            todo.push_back(readInteger(Value(next)).value_or(0));
    }
    // Rows that must stay linked in; a changed Next that cuts one of them off is caught here.
    for (long long id : {24LL, 1003LL, 1006LL, 26LL, 30LL, 31LL, 32LL}) {
        EXPECT_TRUE(reached.contains(id)) << "row " << id << " is not part of the newcomer run";
    }
    EXPECT_TRUE(ends) << "the newcomer run never ends";
    EXPECT_TRUE(progress.contains(104)) << "a won first stage saves 104: some row must have it";
    EXPECT_GT(start, 0);
    // The last run's first row saves "finished", so a skip from there stays finished.
    long long lastRun = 0;
    // Looks among the reached rows for one that saves -1. The set is in ascending order, so the
    // highest such id remains, and 0 means none was found.
    for (long long id : reached)
        if (const Value& row = byId[id]; readInteger(row["NextTypeID"]) == -1 && readInteger(row["IsRecord"]) == 1)
            lastRun = id;
    EXPECT_NE(lastRun, 0) << "no row saves the finished tutorial";
    // Feature runs: each entry starts a row, and the runs record only the known names.
    const std::set<std::string> names = {std::string(C_::funcGuideType::change_card),
                                         std::string(C_::funcGuideType::stage_use_item)};
    for (const Value& entry : rows(cfg.fileName.guideFuncConfig)) {
        const std::string type = field(entry, "Type");
        EXPECT_TRUE(type == "point_battle" || type == "partner_num" || type == "stage_use_item") << entry.dump();
        if (type == "point_battle") {
            // For this type, Value is the CheckpointId of a stage.
            EXPECT_FALSE(cfg.getInfoByIn(cfg.fileName.level_all, "CheckpointId", entry["Value"]).empty()) << entry.dump();
        }
        const long long index = readInteger(entry["Index"]).value_or(-1);
        // Follows one feature run row by row from Index. An empty Next or "-1" ends it, and so
        // does an entry whose Index is -1 or unreadable, which has no rows to check.
        for (long long id = index; id != -1;) {
            ASSERT_TRUE(byId.contains(id)) << entry.dump() << ": no row " << id;
            // The two kinds of run record progress differently, as a number or as a name, so a row
            // may belong to only one of them.
            EXPECT_FALSE(reached.contains(id)) << "row " << id << " is in both the newcomer and a feature run";
            const std::string record = field(byId[id], "IsRecord");
            EXPECT_TRUE(record.empty() || names.contains(record)) << "row " << id << " records " << record;
            const std::string next = field(byId[id], "Next");
            id = next.empty() || next == "-1" ? -1 : readInteger(Value(next)).value_or(-1);
        }
    }
}

TEST_F(ShippedData, RowsCountedByDayPlaceOrTryAreAllThere)
{
    // The ids must run from 1 to count without a gap, for instance 1 to 30 for sign-in. Further
    // rows beyond that are allowed.
    const struct {
        std::string_view path;
        int count;
    } ranges[] = {
        {cfg.fileName.signIn, 30}, {cfg.fileName.rank, 3}, {cfg.fileName.videoAward, 5}, {cfg.fileName.resurrection, 5},
    };
    for (const auto& r : ranges) {
        for (int id = 1; id <= r.count; ++id) {
            EXPECT_FALSE(cfg.getInfoById(r.path, id).empty()) << r.path << " has no row " << id;
        }
    }
    int carnival = 0;
    // Each comparison adds 1 or 0. The total has to be exactly 15, so adding or removing a
    // carnival task means changing this number too.
    for (const Value& row : rows(cfg.fileName.task))
        carnival += row.value("Carnival", 0) == 1;
    EXPECT_EQ(carnival, 15);
}

TEST_F(ShippedData, EveryTextIdOfATableHasATextInBothLanguages)
{
    const std::pair<std::string_view, const char*> fields[] = {
        {cfg.fileName.item, "Name"},           {cfg.fileName.item, "Description"},
        {cfg.fileName.gameRes, "Name"},        {cfg.fileName.gameRes, "Description"},
        {cfg.fileName.cardConfig, "Name"},     {cfg.fileName.cardConfig, "Describe"},
        {cfg.fileName.cardSkills, "Describe"}, {cfg.fileName.task, "Test"},
        {cfg.fileName.mail, "Title"},          {cfg.fileName.worldBoss, "Name"},
        {cfg.fileName.worldBoss, "Describe"},  {cfg.fileName.worldBossAward, "Class"},
        {cfg.fileName.giftPackage, "Name"},    {cfg.fileName.TipsConfig, "Tips"},
        {cfg.fileName.guideConfig, "Content"}, {cfg.fileName.level_all, "Name"},
        {cfg.fileName.level_all_activity, "Name"},
    };
    // These lookups go through getUITx and so see the current language only. The loop over the
    // translation table below covers both languages by requiring each row to have an English and a
    // Chinese text.
    for (const auto& [path, field] : fields)
        expectTexts(path, field);
    // Elements may go without a name, so an empty one is accepted; a name that is given must still
    // resolve.
    expectTexts(cfg.fileName.elemCfg, "Name", true);
    for (const Value& row : rows(cfg.fileName.translation)) {
        EXPECT_TRUE(row["Id"].is_number_integer()) << row.dump();
        EXPECT_TRUE(row["Test_En"].is_string() && !row["Test_En"].get<std::string>().empty()) << row.dump();
        EXPECT_TRUE(row["Test_Cn"].is_string() && !row["Test_Cn"].get<std::string>().empty()) << row.dump();
    }
    // The reverse view: every key the code can ask for by name must lead to a real text, not just
    // to its own id.
    for (const auto& [key, id] : textCfg.indexName()) {
        EXPECT_TRUE(hasText(Value(key))) << "text key " << key << " (" << id << ") has no text";
    }
}

TEST_F(ShippedData, StageGoalsAndCollectTasksNameElements)
{
    if (!loaded(cfg.fileName.elemCfg))
        GTEST_SKIP() << "the element table is not there yet";
    for (const Value& row : rows(cfg.fileName.level_all)) {
        // Goals use the item list form, but their ids are looked up in the element table.
        for (const Value& id : itemIds(row.value("Collection", Value()))) {
            EXPECT_FALSE(cfg.getInfoById(cfg.fileName.elemCfg, id).empty()) << "stage " << row["Id"] << " goal " << id;
        }
    }
    for (const Value& row : rows(cfg.fileName.task)) {
        // Target is an element id only for tasks of type 1; other tasks are left alone.
        if (row["TaskType"] == 1) {
            EXPECT_FALSE(cfg.getInfoById(cfg.fileName.elemCfg, row["Target"]).empty()) << row.dump();
        }
    }
    for (const Value& row : rows(cfg.fileName.cardSkills)) {
        const auto skill = splitText(row["Skill"].get<std::string>(), ':');
        // For a skill "4:2_301" the first split gives "4" and "2_301", and the second part of the
        // latter, 301, is the id to find. Skills of other kinds are not checked.
        if (skill.size() == 2 && skill[0] == "4") {
            // The placement takes a booster that stands for a special, or an element id.
            const Value special = string_splite(skill[1], '_')[1];
            EXPECT_TRUE(!cfg.getInfoById(cfg.fileName.item, special).empty()
                        || !cfg.getInfoById(cfg.fileName.elemCfg, special).empty())
                << row.dump();
        }
    }
}

// The part has to occur letter for letter inside the whole text, in each language. Rewording one
// of the two texts means rewording the other.
TEST_F(ShippedData, HighlightedWordsStandInTheirTexts)
{
    const std::pair<const char*, const char*> parts[] = {
        {"lookvideo", "faterState"}, {"lookvideo", "clearance"},
        {"share_tx_1", "share_set_color_1"}, {"share_tx_2", "share_set_color_2"},
    };
    for (const char* lang : {"en", "cn"}) {
        // Choosing a language takes effect through init(), so the two lines belong together.
        textCfg._curlangType = lang;
        textCfg.init();
        for (const auto& [whole, part] : parts)
            EXPECT_NE(getUITx(whole)->find(*getUITx(part)), std::string::npos) << lang << ": " << part << " in " << whole;
    }
    // The texts are shared by the suite, so English is loaded again for the tests that follow. The
    // checks above do not abort the test when they fail, so this is still reached.
    textCfg._curlangType = "en";
    textCfg.init();
}

TEST_F(ShippedData, SoundsTheShellPlaysHaveRecords)
{
    std::set<std::string> ids;
    for (const Value& row : rows(cfg.fileName.musicandefffig)) {
        // Some sound ids carry a suffix, such as "302001-hide", so all of them are kept as texts.
        // The assert also protects the string read below.
        ASSERT_TRUE(row["itemid"].is_string()) << "sound ids are texts: " << row.dump();
        EXPECT_TRUE(row["musicname"].is_string()) << row.dump();
        ids.insert(row["itemid"].get<std::string>());
    }
    for (const char* id : {"1001", "1002", "1003", "1004", "1006", "1007", "1008", "1009", "10010", "10011", "10020",
                           "10021", "10022", "10024", "10025", "10027", "10028", "10029", "10030", "10031", "10032",
                           "203002", "203003", "301023", "302001-hide", "302005-hide", "301015-move", "bossdragondie",
                           "303003-show", "303007-show", "303007-do", "303008-show", "303008-do"}) {
        EXPECT_TRUE(ids.count(id)) << "sound " << id;
    }
    for (int combo = 1; combo <= 8; ++combo) {
        // Combos 1 to 8 map to sounds 10013 to 10020.
        EXPECT_TRUE(ids.count(std::to_string(10012 + combo))) << "combo sound " << combo;
    }
}

} // namespace
} // namespace game
