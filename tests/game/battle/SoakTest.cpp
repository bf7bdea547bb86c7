// Whole stages played by the bot through the real scene and the view's touch.
#include "tests/game/battle/BattleTest.h"

#include "game/board/BoardValidate.h"

namespace battle::testing {
namespace {

struct SoakCase {
    int stage;
    BotMode mode;
    const char* name;
};

class Soak : public BattleTest, public ::testing::WithParamInterface<SoakCase> {};

// After every move the model and the drawing agree, the board is sound, and the game ends.
TEST_P(Soak, PlaysToTheEndWithTilesMatchingTheModel)
{
    const SoakCase c = GetParam();
    ASSERT_NE(startBattle(c.stage), nullptr);
    platform::Random random = director().getRandomStream("bot");
    ASSERT_TRUE(runUntilIdle());
    for (int move = 0; move < 200 && !battle().isOver(); ++move) {
        const auto m = pickMove(battle(), c.mode, random);
        ASSERT_TRUE(m) << "no move on an idle board at move " << move;
        queueMove(battle(), *m);
        runFrames(2);
        ASSERT_TRUE(runUntilIdle()) << "stage " << c.stage << " move " << move << " " << m->x1 << "," << m->y1 << " -> "
                                    << m->x2 << "," << m->y2 << (m->tap ? " tap" : "");
        if (battle().isOver())
            break;
        EXPECT_EQ(tilesAgainstModel(), "") << "after move " << move;
        for (const auto& p : board::validateBoard(data()))
            ADD_FAILURE() << "after move " << move << ": " << p;
    }
    EXPECT_TRUE(battle().isOver());
}

INSTANTIATE_TEST_SUITE_P(Stages, Soak,
    ::testing::Values(SoakCase{1, BotMode::Best, "Stage1Best"}, SoakCase{15, BotMode::Best, "Stage15Best"},
        SoakCase{25, BotMode::Best, "Stage25Best"}, SoakCase{30, BotMode::Random, "Stage30Random"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace battle::testing
