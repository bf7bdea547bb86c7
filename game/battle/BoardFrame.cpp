/*
 * Turns a board's cell layout into the list of border pieces drawn around it. framePieces walks
 * the cells, has framePieceFor choose each one's piece from its four neighbours and stamps the
 * tile position on the result. framePiecePosition then turns a piece and its tile's corner into
 * the point where the picture is centred. Nothing is kept between calls, so the result depends on
 * the arguments alone.
 */
#include "game/battle/BoardFrame.h"

namespace battle {

namespace {

constexpr const char* kEdge = "tileMap_m2/t.png";
constexpr const char* kCorner = "tileMap_m2/frame_2x.png";
constexpr const char* kEnd = "tileMap_m2/frame_3.png";
constexpr const char* kIsolated = "tileMap_m2/frame_4.png";
constexpr const char* kStrip = "tileMap_m2/frame_2.png";

} // namespace

std::optional<FramePiece> framePieceFor(bool right, bool below, bool above, bool left, int row, int boardRows)
{
    using S = FramePiece::Side;
    // Falls by one per row: on a board of 9 rows the strip gets 10 in row 0 and 2 in row 8. Only
    // the two strip cases below use it.
    const float strip = static_cast<float>(1 + boardRows - row);
    // One bit per neighbour, from the high bit: right, below, above, left. 0b0111 thus means that
    // only the right neighbour is missing, and the edge goes against that side.
    const int key = (right ? 8 : 0) | (below ? 4 : 0) | (above ? 2 : 0) | (left ? 1 : 0);
    switch (key) {
    case 0b0111:
        return FramePiece{kEdge, 0, 16, S::Right};
    case 0b1011:
        return FramePiece{kEdge, 90, 16, S::Lower};
    case 0b1101:
        return FramePiece{kEdge, -90, 16, S::Upper};
    case 0b1110:
        return FramePiece{kEdge, 180, 16, S::Left};
    case 0b0011:
        return FramePiece{kCorner, 0, 0};
    case 0b0101:
        return FramePiece{kCorner, -90, 0};
    case 0b1100:
        return FramePiece{kCorner, -180, 0};
    case 0b1010:
        return FramePiece{kCorner, 90, 0};
    case 0b0100:
        return FramePiece{kEnd, 0, 0};
    case 0b0001:
        return FramePiece{kEnd, 90, 0};
    case 0b0010:
        return FramePiece{kEnd, 180, 0};
    case 0b1000:
        return FramePiece{kEnd, -90, 0};
    case 0b0000:
        return FramePiece{kIsolated, -90, 14};
    case 0b0110:
        return FramePiece{kStrip, 0, strip};
    case 0b1001:
        return FramePiece{kStrip, -90, strip};
    default:
        return std::nullopt; // inner cell
    }
}

std::vector<FramePiece> framePieces(int cols, int rows, const std::function<bool(int col, int row)>& isBoardCell)
{
    // The bounds are tested before the callback, so it is never asked about a cell outside the
    // grid, and everything outside counts as no neighbour.
    auto cell = [&](int c, int r) { return c >= 0 && r >= 0 && c < cols && r < rows && isBoardCell(c, r); };
    std::vector<FramePiece> out;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            if (!cell(c, r))
                continue;
            auto piece = framePieceFor(cell(c + 1, r), cell(c, r + 1), cell(c, r - 1), cell(c - 1, r), r, rows);
            if (!piece)
                continue;
            piece->col = c;
            piece->row = r;
            out.push_back(*piece);
        }
    return out;
}

std::pair<float, float> framePiecePosition(
    const FramePiece& piece, float px, float py, float w, float h, float sw, float sh)
{
    using S = FramePiece::Side;
    // An edge piece touches its cell from outside. The lower and upper ones are turned by 90
    // degrees, so their width sw is what counts vertically.
    switch (piece.side) {
    case S::Right:
        return {px + w + sw / 2, py + sh / 2};
    case S::Lower:
        return {px + w / 2, py - sw / 2};
    case S::Upper:
        return {px + w / 2, py + h + sw / 2};
    case S::Left:
        return {px - sw / 2, py + sh / 2};
    case S::None:
        break;
    }
    // Centres the piece on its cell: with w = 60 and sw = sh = 70, d is 5 and x becomes px + 35 -
    // 5, the cell's middle at px + 30.
    const float d = (sw - w) / 2;
    return {px + sw / 2 - d, py + sh / 2 - d};
}

} // namespace battle
