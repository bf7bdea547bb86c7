// The replay's recolour: each refill colour takes the next one, and nothing else changes.
#include "tests/game/battle/BattleTest.h"

#include <map>
#include <vector>

#include "game/board/eliminateLogic.h"

namespace battle::testing {
namespace {

// Compares the board before and after changeElemGidOnOpen. Cells are recorded by key with their
// configuration id and gid, and firstMatch tells whether the colours on the board form a match.
// The first test arranges a board and calls the recolour itself, while the second checks which
// stages trigger it when they open.
class Recolour : public BattleTest {
protected:
    /// The first cell (column by column) holding a match, or empty.
    std::string firstMatch()
    {
        board::CellGrid& list = data().getElemList();
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y) {
                const board::GridPtr e = list.ptr(x, y);
                // Only base elements are asked; empty cells and specials are passed over. A
                // non-empty result from judgeObjIsEliminate counts as a match.
                if (e && !e->empty() && e->judgeIsBaseElem()
                    && !board::eliminateLogic::judgeObjIsEliminate(e, list, false, &data()).empty())
                    return board::cellKey(x, y);
            }
        return {};
    }
    std::map<std::string, std::pair<int, int>> cfgAndGid()
    {
        // Holds both ids, so a kept cell is checked for its gid as well as its configuration.
        // Empty and cleared cells are left out, which makes equal map sizes mean that no cell was
        // lost.
        std::map<std::string, std::pair<int, int>> out;
        board::CellGrid& list = data().getElemList();
        for (int x = 1; x <= list.width(); ++x)
            for (int y = 1; y <= list.height(); ++y)
                if (const board::grid* e = list.get(x, y); e && !e->empty() && !e->isClear())
                    out[board::cellKey(x, y)] = {e->getCfgId(), e->getGid()};
        return out;
    }
};

TEST_F(Recolour, ShiftsEachRefillColourAndMakesNoNewMatch)
{
    ASSERT_NE(startBattle(8), nullptr);
    ASSERT_TRUE(runUntilIdle());
    ASSERT_EQ(firstMatch(), "") << "a settled board";
    std::vector<int> colours;
    // The order in which the ids come out is the order of the cycle, so it must not be changed
    // before the comparison below.
    for (const auto& [id, on] : data().getAllDownBaseElem())
        colours.push_back(id);
    ASSERT_GE(colours.size(), 2u);
    ASSERT_LT(colours.size(), 6u) << "the fixture needs a colour the refill cannot make";

    // A special and a colour the refill cannot make, where neither forms a match.
    board::CellGrid& list = data().getElemList();
    const int first = data().getFirstIdByName(board::tileLayerName::object).value_or(1);
    // Sets the gid, then the configuration row, and only then runs initType, so the type is worked
    // out from the new values. The special is given no row.
    auto turn = [&](board::grid& e, int offset, const board::ElemCfgRow* row) {
        e.setGid(first + offset, data().objLayer());
        e.setCfg(&data(), row);
        e.initType();
    };
    board::grid* special = nullptr;
    board::grid* offList = nullptr;
    for (int x = 1; x <= list.width() && !offList; ++x)
        for (int y = 1; y <= list.height() && !offList; ++y) {
            board::grid* e = list.get(x, y);
            if (!e || e->empty() || !e->judgeIsBaseElem())
                continue;
            if (!special)
                special = e, turn(*e, board::elmeChangeGid::vertical, nullptr);
            else if ((x + y) % 2 == 0 && std::abs(x - special->getX()) + std::abs(y - special->getY()) > 2)
                offList = e;
        }
    ASSERT_TRUE(special && offList);
    const int spare = 301006 == colours.back() ? 301005 : 301006;
    // The tile offset and the row come from the same configuration entry, so the picture and the
    // data name the same colour.
    turn(*offList, *data().getCfgById(spare)->tileOffset, data().getCfgById(spare));
    ASSERT_FALSE(special->judgeIsBaseElem());
    // The two changed cells could have completed a match or left their tiles behind. Both are
    // ruled out here, so a later failure points at the recolour.
    ASSERT_EQ(firstMatch(), "");
    ASSERT_EQ(tilesAgainstModel(), "");

    const auto before = cfgAndGid();
    battle().changeElemGidOnOpen();
    const auto after = cfgAndGid();
    ASSERT_EQ(before.size(), after.size());
    int shifted = 0;
    for (const auto& [key, was] : before) {
        const auto at = std::find(colours.begin(), colours.end(), was.first);
        if (at == colours.end()) {
            EXPECT_EQ(after.at(key), was) << key << ": not a refill colour, kept";
            continue;
        }
        // The last colour wraps round to the first: with colours A, B and C, A becomes B, B
        // becomes C and C becomes A. No two colours end up the same, so cells that differed before
        // still differ.
        const int next = std::next(at) == colours.end() ? colours.front() : *std::next(at);
        EXPECT_EQ(after.at(key).first, next) << key;
        ++shifted;
    }
    // Guards against a pass in which hardly any cell was compared because few of them held refill
    // colours.
    EXPECT_GT(shifted, 20);
    EXPECT_EQ(after.at(board::cellKey(special->getX(), special->getY())),
              before.at(board::cellKey(special->getX(), special->getY())));
    EXPECT_EQ(firstMatch(), "") << "a one-to-one change of colours makes no match";
    EXPECT_EQ(tilesAgainstModel(), "") << "the tiles show the new colours";
}

TEST_F(Recolour, OnlyAReplayOfALaterStageIsRecoloured)
{
    game::stageData::getInstance()->setCurStage(8);
    // The flag and the log line are read right after the push, before the board has come to rest.
    ASSERT_NE(push(8, false, {}), nullptr);
    EXPECT_TRUE(battle()._isNeedUpdateOnOp);
    EXPECT_TRUE(log().contains("the replay recoloured"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(tilesAgainstModel(), "");
    // Cleared so that the line from stage 8 cannot be mistaken for one from stage 5.
    log().clear();

    game::stageData::getInstance()->setCurStage(5);
    ASSERT_NE(push(5, false, {}), nullptr);
    EXPECT_FALSE(battle()._isNeedUpdateOnOp) << "stages up to 6 keep their board";
    EXPECT_FALSE(log().contains("the replay recoloured"));
}

} // namespace
} // namespace battle::testing
