// The records over the shipped design tables: every link the records follow resolves.
#include "ProgressionFixture.h"

#include "game/shell/Constants.h"
#include "game/shell/Utils.h"

namespace game::progtest {
namespace {

// Runs the records over the real design tables in LUMBROOK_RES_DIR instead of small test tables,
// so a broken link in the data fails here.
class ShippedTables : public ProgressionTest {
protected:
    void setTables() override
    {
        platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
        cfg.init();
    }
    // A table that did not load reads as an empty array; the static keeps the returned reference
    // valid. A loop over such a table would pass without checking a row, so the tests also check
    // sizes or counts.
    const Value& rows(std::string_view path)
    {
        static const Value none = Value::array();
        const Value* r = cfg.getAllData(path);
        return r ? *r : none;
    }
};

TEST_F(ShippedTables, EveryHeroLineCanBeListedRecruitedAndLevelled)
{
    ASSERT_FALSE(rows(cfg.fileName.cardConfig).empty());
    for (const Value& row : rows(cfg.fileName.cardConfig)) {
        const long long id = readInteger(row["Id"]).value_or(0);
        const auto card = heroData::makeCard(id, true);
        ASSERT_TRUE(card) << id;
        EXPECT_FALSE(cfg.getInfoById(cfg.fileName.cardSkills, card->skillId).empty()) << "skill of " << id;
        // A nextId of -1 marks the last level, which needs neither a next row nor a level-up cost.
        if (card->nextId != -1) {
            EXPECT_FALSE(cfg.getInfoById(cfg.fileName.cardConfig, card->nextId).empty()) << "next of " << id;
            EXPECT_GT(card->limit, 0) << "level-up cost of " << id;
        }
    }
    auto heroes = heroData::getInstance();
    // Answers as the server would for an account without heroes, so each card of the unlock table
    // has to appear as recruitable.
    heroes->onHaveHero(Value{{"retStatus", 1}, {"retResult", Value::array()}});
    EXPECT_EQ(heroes->getNotHeroList().size(), rows(cfg.fileName.cardUnlock).size());
    for (const Value& u : rows(cfg.fileName.cardUnlock)) {
        const long long id = readInteger(u["CardId"]).value_or(0);
        ASSERT_TRUE(heroes->getNotHeroList().contains(id)) << "recruitable card " << id << " is not listed";
    }
    // The two cards offered for the free first choice.
    EXPECT_TRUE(heroes->getNotHeroList().contains(3001001));
    EXPECT_TRUE(heroes->getNotHeroList().contains(3001006));
}

TEST_F(ShippedTables, TimedItemsNameTheirPlainTwin)
{
    auto bag = knapsackData::getInstance();
    // Counts the timed items met, so the test cannot pass on a table that has none.
    int timed = 0;
    for (const Value& row : rows(cfg.fileName.item)) {
        const long long id = readInteger(row["Id"]).value_or(0);
        ASSERT_TRUE(bag->getItemType(id)) << id << " has no Type";
        if (bag->isLimitItem(id)) {
            ++timed;
            // For a timed item Limited names the plain item it stands in for, while for infinite
            // power the same column is a number that must be above 0.
            const auto twin = readInteger(row.value("Limited", Value()));
            ASSERT_TRUE(twin) << id;
            EXPECT_TRUE(bag->cfgInfoList.contains(*twin)) << "twin of " << id;
        }
        if (bag->getItemType(id) == C_::itemType::infinitePower) {
            EXPECT_GT(readNumber(row.value("Limited", Value())).value_or(0), 0) << id;
        }
    }
    EXPECT_GT(timed, 0);
}

// Follows the ids inside the Gift and Unlock texts to the item table and the four slots. Rows
// without such a text are skipped.
TEST_F(ShippedTables, StageGiftsAndUnlocksNameKnownItems)
{
    const Value& stages = rows(cfg.fileName.level_all);
    EXPECT_GE(stages.size(), 30u);
    auto bag = knapsackData::getInstance();
    const std::set<long long> slotIds = {202001, 202002, 202003, 202004};
    for (const Value& row : stages) {
        const Value gift = row.value("Gift", Value());
        if (gift.is_string()) {
            for (const std::string& entry : splitText(gift.get_ref<const std::string&>(), ',')) {
                // Only entries that start with 1: list items. In 1:202001_2|101001_5,2:0 the first
                // entry gives two parts to check, and the second is passed over.
                if (entry.rfind("1:", 0) != 0)
                    continue;
                for (const std::string& part : splitText(entry.substr(2), '|')) {
                    const auto item = progression::readIdCount(Value(part));
                    // Must be fatal, since the next line reads through item.
                    ASSERT_TRUE(item) << "stage " << row["Id"] << " gift " << part;
                    EXPECT_FALSE(bag->getAllItemCfgById(item->first).empty()) << "stage " << row["Id"] << " gift " << part;
                }
            }
        }
        const Value unlock = row.value("Unlock", Value());
        // An unlock such as 1:202001 must name one of the four slot ids once its prefix is cut
        // off.
        if (unlock.is_string() && unlock.get_ref<const std::string&>().rfind("1:", 0) == 0) {
            const auto id = readInteger(Value(unlock.get<std::string>().substr(2)));
            EXPECT_TRUE(id && slotIds.contains(*id)) << "stage " << row["Id"] << " unlocks " << unlock;
        }
    }
}

} // namespace
} // namespace game::progtest
