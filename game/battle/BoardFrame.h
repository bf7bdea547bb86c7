#pragma once
// The frame drawn around a board's cells: which piece a cell gets from its four neighbours, its
// rotation, its z-order in the tile map and where it lies. Plain functions of the cell layout, so
// the rules are tested without a tile map.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace battle {

struct FramePiece {
    enum class Side { None, Right, Lower, Upper, Left };
    std::string image;
    float rotation = 0; ///< degrees, positive clockwise
    float z = 0;
    Side side = Side::None; ///< the open side an edge piece ("t.png") lies against
    int col = 0, row = 0;   ///< tile position, row from the top
};

/// The piece of a cell with the given neighbours; nothing for an inner cell. The strip's z is
/// 1 + boardRows - row.
std::optional<FramePiece> framePieceFor(bool right, bool below, bool above, bool left, int row, int boardRows);

/// Every piece of a board, visiting columns from the left, each from the top row down.
std::vector<FramePiece> framePieces(int cols, int rows, const std::function<bool(int col, int row)>& isBoardCell);

/// The centre of a piece on a tile whose lower-left corner is (px, py); (w, h) the cell size and
/// (sw, sh) the piece's own size before rotation.
std::pair<float, float> framePiecePosition(
    const FramePiece& piece, float px, float py, float w, float h, float sw, float sh);

} // namespace battle
