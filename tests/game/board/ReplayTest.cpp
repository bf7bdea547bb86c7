// The replay set: the benchmark's moves and a bot's games over every stage, with the board hash
// after every move, checked against the hashes recorded in tests/data/board/replay.txt. A change
// that is meant to leave play as it was must pass it untouched; a change that alters play records
// the set again (LUMBROOK_REPLAY_RECORD=1) in a commit of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/board/testing/HeadlessGame.h"
#include "game/board/testing/ModelGame.h"
#include "platform/files/Files.h"
#include "tests/game/board/QuietLogs.h"

namespace board::test {
namespace {

constexpr int kBenchMoves = 3000, kGameMoves = 60, kSeedsPerStage = 4;
const char* const kBotNames[] = {"hint", "random", "best"};

/// One recorded run: a label naming how to play it again, and the hash after the build and
/// after every move.
struct ReplayRun {
    std::string label;
    std::vector<std::uint64_t> hashes;
};

std::vector<ReplayRun> playReplaySet(const JsonTables& tables)
{
    std::vector<ReplayRun> runs;
    {
        ModelGame bench(tables, 1, 42, LUMBROOK_RES_DIR);
        ReplayRun run{"bench 1 42", {bench.boardHash()}};
        for (int m = 0; m < kBenchMoves; ++m) {
            bench.move();
            run.hashes.push_back(bench.boardHash());
        }
        runs.push_back(std::move(run));
    }
    const BotMode modes[] = {BotMode::Hint, BotMode::Random, BotMode::Best};
    for (const StageRef& st : authoredStages(tables))
        for (int seed = 1; seed <= kSeedsPerStage; ++seed) {
            const int bot = (st.id + seed) % 3;
            HeadlessGame game(tables, st.id, std::uint64_t(seed), st.subType, LUMBROOK_RES_DIR);
            ReplayRun run{"game " + std::to_string(st.id) + " " + std::to_string(seed) + " " + kBotNames[bot], {}};
            run.hashes.push_back(game.ok() ? game.boardHash() : 0);
            for (int m = 0; m < kGameMoves && game.ok() && !game.over(); ++m) {
                if (!game.step(modes[bot]))
                    break;
                run.hashes.push_back(game.boardHash());
            }
            runs.push_back(std::move(run));
        }
    return runs;
}

// One literal: gcc 12 misreads the bounds of a string temporary joined with a literal (-Warray-bounds).
std::string replayPath() { return LUMBROOK_SOURCE_DIR "/tests/data/board/replay.txt"; }

std::vector<ReplayRun> readReplaySet(std::istream& in)
{
    std::vector<ReplayRun> runs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        ReplayRun run{line.substr(0, colon), {}};
        std::istringstream hashes(line.substr(colon + 1));
        std::string h;
        while (hashes >> h)
            run.hashes.push_back(std::stoull(h, nullptr, 16));
        runs.push_back(std::move(run));
    }
    return runs;
}

void writeReplaySet(std::ostream& out, const std::vector<ReplayRun>& runs)
{
    out << "# The board hash after the build and after every move; tests/game/board/ReplayTest.cpp plays it.\n";
    for (const ReplayRun& run : runs) {
        out << run.label << ':';
        char buf[24];
        for (std::uint64_t h : run.hashes) {
            std::snprintf(buf, sizeof buf, " %llx", static_cast<unsigned long long>(h));
            out << buf;
        }
        out << '\n';
    }
}

TEST(Replay, EveryRecordedMoveGivesTheRecordedBoard)
{
    const QuietLogs quiet;
    platform::Files::setResourceRoot(LUMBROOK_RES_DIR);
    const JsonTables tables = JsonTables::loadFrom(LUMBROOK_RES_DIR);
    const std::vector<ReplayRun> played = playReplaySet(tables);
    if (const char* rec = std::getenv("LUMBROOK_REPLAY_RECORD"); rec && *rec) {
        std::ofstream out(replayPath());
        writeReplaySet(out, played);
        GTEST_SKIP() << "recorded " << played.size() << " runs into " << replayPath();
    }
    std::ifstream in(replayPath());
    ASSERT_TRUE(in) << "no replay set at " << replayPath();
    const std::vector<ReplayRun> recorded = readReplaySet(in);
    ASSERT_EQ(recorded.size(), played.size()) << "the replay set was recorded over other runs";
    std::size_t moves = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
        const ReplayRun &want = recorded[i], &got = played[i];
        ASSERT_EQ(want.label, got.label);
        moves += want.hashes.size() - 1;
        const std::size_t n = std::min(want.hashes.size(), got.hashes.size());
        std::size_t at = 0;
        while (at < n && want.hashes[at] == got.hashes[at])
            ++at;
        if (at < n)
            ADD_FAILURE() << want.label << ": the board differs after move " << at;
        else
            EXPECT_EQ(want.hashes.size(), got.hashes.size()) << want.label << ": the game ended after another move";
    }
    EXPECT_GE(played.size(), 121u);
    EXPECT_GE(recorded[0].hashes.size(), std::size_t(kBenchMoves) + 1);
    std::printf("replay: %zu runs, %zu moves\n", recorded.size(), moves);
}

} // namespace
} // namespace board::test
