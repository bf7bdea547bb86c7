#pragma once
// The one move picker of every bot (the headless player, the battle's bot, the soaks): the legal
// moves of a board and the choice among them by mode. It weighs moves on the level state and
// leaves it as found; making the move is the caller's (a swap on the stand-in scene, touches on
// the board view).
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace board {

class eliminateData;
class grid;
class BoardRandom;

struct BotMove {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool tap = false; ///< two taps on the special at (x1, y1)
    friend bool operator==(const BotMove&, const BotMove&) = default;
};

/// hint: the board's own move hint; best: the most cells cleared, targets twice; random: any
/// legal move; avoid: the fewest target elements cleared.
enum class BotMode { Hint, Best, Random, Avoid };

std::optional<BotMode> botModeFromName(std::string_view name);

/// A further test of a swap between two neighbours (the board view's own); empty: none.
using SwapTest = std::function<bool(const grid& a, const grid& b)>;

/// Every swap that clears something, in board order (rows from the top, each left to right),
/// and every tap on a special.
std::vector<BotMove> legalMoves(eliminateData& data, const SwapTest& canSwap = {});
/// Nothing on a board without a move. random is drawn from only in the random mode.
std::optional<BotMove> pickMove(
    eliminateData& data, BotMode mode, BoardRandom& random, const SwapTest& canSwap = {});

} // namespace board
