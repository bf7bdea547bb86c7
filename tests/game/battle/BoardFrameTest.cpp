// Which frame piece each cell of a board gets, and where it lies.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/battle/BoardFrame.h"

namespace battle {
namespace {

// One wanted piece; image leaves out the "tileMap_m2/" folder, which the test puts in front before
// comparing.
struct Expect {
    int col, row;
    const char* image;
    float rotation;
    float z;
};

struct FrameCase {
    // Becomes part of the gtest name, so it must be unique within the suite and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<std::string> rows; ///< '#' a board cell, '.' none, 'g' a gap (not a board cell)
    std::vector<Expect> pieces;    ///< every piece, in visiting order
};

// The width is read from rows[0], so a case needs at least one row, and its rows must be equally
// long.
std::vector<FramePiece> piecesOf(const FrameCase& c)
{
    const int rows = static_cast<int>(c.rows.size());
    const int cols = static_cast<int>(c.rows[0].size());
    // Any character but '#' counts as no cell. Nothing is bounds-checked here, so framePieces must
    // ask only about cells inside the drawing.
    return framePieces(cols, rows, [&](int col, int row) { return c.rows[row][col] == '#'; });
}

class Frame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(Frame, PiecesRotationsAndZOrders)
{
    const FrameCase& c = GetParam();
    const auto got = piecesOf(c);
    // A differing count ends the test here, because the loop indexes c.pieces by the positions of
    // got. Pieces come column by column: Block gives (0, 0), (0, 1), (1, 0), (1, 1).
    ASSERT_EQ(got.size(), c.pieces.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const Expect& e = c.pieces[i];
        EXPECT_EQ(got[i].col, e.col) << i;
        EXPECT_EQ(got[i].row, e.row) << i;
        EXPECT_EQ(got[i].image, std::string("tileMap_m2/") + e.image) << i;
        EXPECT_FLOAT_EQ(got[i].rotation, e.rotation) << i;
        EXPECT_FLOAT_EQ(got[i].z, e.z) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Boards, Frame,
    ::testing::Values(FrameCase{"IsolatedCell", {"#"}, {{0, 0, "frame_4.png", -90, 14}}},
        FrameCase{"Column", {"#", "#", "#"},
            {{0, 0, "frame_3.png", 0, 0}, {0, 1, "frame_2.png", 0, 1 + 3 - 1}, {0, 2, "frame_3.png", 180, 0}}},
        FrameCase{"Row", {"###"},
            {{0, 0, "frame_3.png", -90, 0}, {1, 0, "frame_2.png", -90, 1 + 1 - 0}, {2, 0, "frame_3.png", 90, 0}}},
        FrameCase{"Block", {"##", "##"},
            {{0, 0, "frame_2x.png", -180, 0}, {0, 1, "frame_2x.png", 90, 0}, {1, 0, "frame_2x.png", -90, 0},
                {1, 1, "frame_2x.png", 0, 0}}},
        // The middle row of a 3 x 3: the left edge gets t.png at 180, the centre nothing, the
        // right edge t.png at 0.
        FrameCase{"RightEdge", {"###", "###", "###"},
            {{0, 0, "frame_2x.png", -180, 0}, {0, 1, "t.png", 180, 16}, {0, 2, "frame_2x.png", 90, 0},
                {1, 0, "t.png", -90, 16}, {1, 2, "t.png", 90, 16}, {2, 0, "frame_2x.png", -90, 0},
                {2, 1, "t.png", 0, 16}, {2, 2, "frame_2x.png", 0, 0}}},
        // A gap is a missing neighbour: the cells around it get edges.
        FrameCase{"Gap", {"###", "#g#", "###"},
            {{0, 0, "frame_2x.png", -180, 0}, {0, 1, "frame_2.png", 0, 1 + 3 - 1}, {0, 2, "frame_2x.png", 90, 0},
                {1, 0, "frame_2.png", -90, 1 + 3 - 0}, {1, 2, "frame_2.png", -90, 1 + 3 - 2},
                {2, 0, "frame_2x.png", -90, 0}, {2, 1, "frame_2.png", 0, 1 + 3 - 1}, {2, 2, "frame_2x.png", 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameStrip, TopRowOfANineRowBoardIsAboveTheBottomRow)
{
    // By 1 + rows - row, row 0 of nine gives 10 and row 8 gives 2.
    const auto top = framePieceFor(false, true, true, false, 0, 9);
    const auto bottom = framePieceFor(false, true, true, false, 8, 9);
    ASSERT_TRUE(top && bottom);
    EXPECT_FLOAT_EQ(top->z, 10);
    EXPECT_FLOAT_EQ(bottom->z, 2);
    EXPECT_FALSE(framePieceFor(true, true, true, true, 4, 9)) << "an inner cell has no piece";
}

TEST(FramePlacement, EdgesLieOutsideTheirOpenSideOthersOnTheCentre)
{
    // A 64 cell at (128, 64); a 64 x 16 edge piece and an 80 x 80 corner.
    FramePiece edge{"t", 0, 16, FramePiece::Side::Right};
    // (128, 64) is the cell's lower left corner, so its right side is at 192; half the piece's
    // width of 16 puts the centre at 200.
    EXPECT_EQ(framePiecePosition(edge, 128, 64, 64, 64, 16, 64), (std::pair<float, float>{128 + 64 + 8, 64 + 32}));
    edge.side = FramePiece::Side::Lower;
    // The size is still passed as 16 x 64 for a horizontal side: the outward step is half of the
    // 16 here too, now along y.
    EXPECT_EQ(framePiecePosition(edge, 128, 64, 64, 64, 16, 64), (std::pair<float, float>{128 + 32, 64 - 8}));
    edge.side = FramePiece::Side::Upper;
    EXPECT_EQ(framePiecePosition(edge, 128, 64, 64, 64, 16, 64), (std::pair<float, float>{128 + 32, 64 + 64 + 8}));
    edge.side = FramePiece::Side::Left;
    EXPECT_EQ(framePiecePosition(edge, 128, 64, 64, 64, 16, 64), (std::pair<float, float>{128 - 8, 64 + 32}));
    // With no side given, the piece is centred on the cell at (160, 96), and its 80 pixels
    // overhang the 64 of the cell by 8 all round.
    const FramePiece corner{"c", 0, 0};
    EXPECT_EQ(framePiecePosition(corner, 128, 64, 64, 64, 80, 80), (std::pair<float, float>{128 + 32, 64 + 32}));
}

} // namespace
} // namespace battle
