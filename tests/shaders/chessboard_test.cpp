#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "shaders/QORMoxShading.h"
#include "support/ShadingTesting.h"

using namespace shading_testing;

namespace {

constexpr Text3DRGB kGrey{0.5f, 0.5f, 0.5f};

// The pattern parameters, defaulting to the black-and-white board of tiles of
// side 0.1 with no edge band; a position of -1 marks a tile colour absent.
struct Board {
    float tileSizeX = 1.0f, tileSizeY = 1.0f;
    float edgeSizeX = 0.0f, edgeSizeY = 0.0f;
    float rowShift = 0.0f, blur = 0.0f;
    Text3DRGB edge = kRed;
    Text3DRGB tile1 = kBlack;
    float position1 = 0.0f;
    Text3DRGB tile2 = kWhite;
    float position2 = 0.0f;
    Text3DRGB tile3 = kGreen;
    float position3 = -1.0f;
    Text3DRGB tile4 = kBlue;
    float position4 = -1.0f;

    Text3DRGB At(float x, float y) const
    {
        return Chessboard(x, y, tileSizeX, tileSizeY, edgeSizeX, edgeSizeY, rowShift, blur, edge,
                          tile1, position1, tile2, position2, tile3, position3, tile4, position4);
    }
};

// Tiles of period 10 (plain width 7.5, edge band 2.5), so that u = x and v = y
// exactly and the edge fraction on each side is 0.125.
Board BandedBoard()
{
    Board b;
    b.tileSizeX = b.tileSizeY = 7.5f;
    b.edgeSizeX = b.edgeSizeY = 2.5f;
    return b;
}

// The centre of tile (i, j) of the default board.
float Centre(int i) { return (static_cast<float>(i) + 0.5f) * 0.1f; }

TEST(Chessboard, TwoColoursFormAChessboardOfSideOneTenth)
{
    const Board board;
    EXPECT_SAME_COLOR(kBlack, board.At(0.05f, 0.05f));
    for (const auto& [x, y] :
         {std::pair{0.15f, 0.05f}, {-0.05f, 0.05f}, {0.05f, 0.15f}, {0.05f, -0.05f}}) {
        SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y);
        EXPECT_SAME_COLOR(kWhite, board.At(x, y));
    }
    for (int i = -20; i <= 20; ++i) {
        for (int j = -20; j <= 20; ++j) {
            SCOPED_TRACE(::testing::Message() << "tile " << i << ", " << j);
            EXPECT_SAME_COLOR((i + j) % 2 == 0 ? kBlack : kWhite, board.At(Centre(i), Centre(j)));
        }
    }
}

TEST(Chessboard, ZeroEdgeSizesShowNoEdgeColour)
{
    const Board board;
    // Points on and near tile boundaries as well as inside the tiles.
    for (int i = -300; i <= 300; ++i) {
        for (int j = -30; j <= 30; ++j) {
            const float x = static_cast<float>(i) * 0.01f;
            const float y = static_cast<float>(j) * 0.0333f;
            const Text3DRGB c = board.At(x, y);
            SCOPED_TRACE(::testing::Message() << "x " << x << " y " << y);
            EXPECT_TRUE(testing_support::SameColor(c, kBlack) ||
                        testing_support::SameColor(c, kWhite))
                << testing_support::Show(c);
        }
    }
}

TEST(Chessboard, BoundaryTakesEdgeColourAndCentreItsTileColour)
{
    const Board board = BandedBoard();
    EXPECT_SAME_COLOR(kRed, board.At(0.0f, 0.5f));
    EXPECT_SAME_COLOR(kRed, board.At(0.5f, 0.0f));
    EXPECT_SAME_COLOR(kRed, board.At(3.0f, 0.5f));
    EXPECT_SAME_COLOR(kBlack, board.At(0.5f, 0.5f));
    EXPECT_SAME_COLOR(kWhite, board.At(1.5f, 0.5f));
    EXPECT_SAME_COLOR(kBlack, board.At(-0.5f, -0.5f));
}

TEST(Chessboard, PlainEdgeBandIsAHermiteRamp)
{
    // fu = 5/64, t = fu / 0.125 = 0.625, weight 3t^2 - 2t^3 = 0.68359375:
    // red channel (1 - 0.68359375) * 1 = 0.31640625, exactly.
    const Board board = BandedBoard();
    EXPECT_SAME_COLOR((Text3DRGB{0.31640625f, 0.0f, 0.0f}), board.At(0.078125f, 0.5f));
    // The falling side mirrors it: fu = 1 - 5/64.
    EXPECT_SAME_COLOR((Text3DRGB{0.31640625f, 0.0f, 0.0f}), board.At(0.921875f, 0.5f));
}

TEST(Chessboard, FilteredEdgeIsTheWindowAverageUnclamped)
{
    Board board = BandedBoard();
    board.blur = 0.25f;
    // Window 5/128 .. 5/128 + 1/4: (0.1640625 - 0) / 0.25 = 0.65625, so red 0.34375.
    EXPECT_SAME_COLOR((Text3DRGB{0.34375f, 0.0f, 0.0f}), board.At(0.0390625f, 0.5f));
    // Over the plateau the average is 1: the tile colour.
    EXPECT_SAME_COLOR(kBlack, board.At(0.5f, 0.5f));
    // A short window across the boundary at 1 averages to -1.5: the edge colour.
    board.blur = 0.0625f;
    EXPECT_SAME_COLOR(kRed, board.At(0.96875f, 0.5f));
}

// Values evaluated step by step in single precision by a separate evaluator,
// at points where the rounding of every step matters.
TEST(Chessboard, GoldenValuesAtFixedPoints)
{
    Board board;
    board.tileSizeX = 0.7f;
    board.tileSizeY = 0.6f;
    board.edgeSizeX = 0.3f;
    board.edgeSizeY = 0.2f;
    board.rowShift = 0.25f;
    board.tile1 = kWhite;
    board.tile2 = kBlack;
    struct Case {
        float x, y, blur;
        Text3DRGB expected;
    };
    const Case cases[] = {
        {123.4567f, 4.321f, 0.3f, {1.0f, 0.62508893f, 0.62508893f}},
        {123.4567f, 4.321f, 0.0f, {1.0f, 0.0279868171f, 0.0279868171f}},
        {0.1134f, 0.0123f, 0.0f, {0.0317063332f, 0.0f, 0.0f}},
        {0.1134f, 0.0123f, 0.3f, {0.0533334613f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "x " << c.x << " y " << c.y << " blur " << c.blur);
        board.blur = c.blur;
        EXPECT_SAME_COLOR(c.expected, board.At(c.x, c.y));
    }
}

TEST(Chessboard, FirstPositionHasNoEffect)
{
    Board reference = BandedBoard();
    for (float position : {-1.0f, 0.0f, 0.5f, kNaN, kInf}) {
        SCOPED_TRACE(::testing::Message() << "tilePosition1 " << position);
        Board board = reference;
        board.position1 = position;
        for (int i = -50; i <= 50; ++i) {
            const float x = static_cast<float>(i) * 0.0625f;
            const float y = static_cast<float>(i) * 0.03125f + 0.25f;
            EXPECT_SAME_COLOR(reference.At(x, y), board.At(x, y));
        }
    }
}

// The tile colour at tile (i, j) of a board with no edge band and period 10.
Text3DRGB TileColour(const Board& board, int i, int j)
{
    return board.At(static_cast<float>(i) + 0.5f, static_cast<float>(j) + 0.5f);
}

TEST(Chessboard, ColourTableCyclesAlongTheDiagonalsFromItsThirdEntry)
{
    Board base;
    base.tileSizeX = base.tileSizeY = 10.0f;
    struct Case {
        const char* name;
        float position2, position3, position4;
        Text3DRGB table[4];
        int count;
    };
    const Case cases[] = {
        {"three colours", 0.0f, 0.0f, -1.0f, {kBlack, kWhite, kGreen}, 3},
        {"four colours", 0.0f, 0.0f, 0.0f, {kBlack, kWhite, kGreen, kBlue}, 4},
        {"second absent leaves no gap", -1.0f, 0.0f, 0.0f, {kBlack, kGreen, kBlue}, 3},
        {"NaN marks present", kNaN, kNaN, -1.0f, {kBlack, kWhite, kGreen}, 3},
        {"one colour", -1.0f, -1.0f, -1.0f, {kBlack}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = base;
        board.position2 = c.position2;
        board.position3 = c.position3;
        board.position4 = c.position4;
        for (int i = -7; i <= 7; ++i) {
            for (int j = -7; j <= 7; ++j) {
                SCOPED_TRACE(::testing::Message() << "tile " << i << ", " << j);
                const int entry = ((i + j + 2) % c.count + c.count) % c.count;
                EXPECT_SAME_COLOR(c.table[entry], TileColour(board, i, j));
            }
        }
    }
}

TEST(Chessboard, OriginTileTakesTheThirdEntryAndRepeatsEveryThreeTiles)
{
    Board board;
    board.position3 = 0.0f;
    board.tileSizeX = board.tileSizeY = 10.0f;
    EXPECT_SAME_COLOR(kGreen, TileColour(board, 0, 0));
    for (int i = -5; i <= 5; ++i) {
        for (int j = -5; j <= 5; ++j) {
            SCOPED_TRACE(::testing::Message() << "tile " << i << ", " << j);
            EXPECT_SAME_COLOR(TileColour(board, i, j), TileColour(board, i + 3, j));
            EXPECT_SAME_COLOR(TileColour(board, i, j), TileColour(board, i, j + 3));
        }
    }
}

TEST(Chessboard, RowShiftMovesOddRowsExceptAtTheirLowerBoundary)
{
    Board board;
    board.rowShift = 0.5f;
    // u = 0.7 moves to 1.2 in the rows with v in (1, 2) and (3, 4): the next tile.
    struct Case {
        float y;
        Text3DRGB expected;
    };
    const Case cases[] = {
        {0.05f, kBlack},  // v 0.5, row 0: not shifted, tile (0, 0)
        {0.15f, kBlack},  // v 1.5: shifted into tile (1, 1)
        {0.1f, kWhite},   // v 1 exactly: not shifted, tile (0, 1)
        {0.25f, kBlack},  // v 2.5, row 2: not shifted, tile (0, 2)
        {0.35f, kBlack},  // v 3.5: shifted into tile (1, 3)
        {-0.05f, kBlack}, // v -0.5, row -1: shifted into tile (1, -1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "y " << c.y);
        EXPECT_SAME_COLOR(c.expected, board.At(0.07f, c.y));
    }
    // Unshifted, the point u = 0.7 of row 1 is white.
    board.rowShift = 0.0f;
    EXPECT_SAME_COLOR(kWhite, board.At(0.07f, 0.15f));
}

TEST(Chessboard, BlurIsLimitedToHalfATileAndNegativeBlurIsPlain)
{
    Board board = BandedBoard();
    board.rowShift = 0.25f;
    struct Case {
        float blur, actsAs;
    };
    const Case cases[] = {{0.8f, 0.5f}, {kInf, 0.5f}, {-0.3f, 0.0f}, {-kInf, 0.0f}, {kNaN, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "blur " << c.blur);
        Board blurred = board;
        blurred.blur = c.blur;
        Board reference = board;
        reference.blur = c.actsAs;
        for (int i = -64; i <= 64; ++i) {
            const float x = static_cast<float>(i) * 0.046875f;
            const float y = static_cast<float>(i) * 0.0234375f + 0.1f;
            EXPECT_SAME_COLOR(reference.At(x, y), blurred.At(x, y));
        }
    }
}

TEST(Chessboard, InputsOutsideTheLimitsTakeTheEdgeColour)
{
    // Tile sizes 10 and no edge band: anywhere inside the limits a tile colour shows.
    Board base;
    base.tileSizeX = base.tileSizeY = 10.0f;
    base.edge = kGrey;
    base.position3 = base.position4 = 0.0f;
    const float big = 16777216.0f; // 2^24
    struct Case {
        const char* name;
        float x, y, tileSizeX, edgeSizeX, tileSizeY, rowShift;
    };
    const Case cases[] = {
        {"zero size sum along x", 0.5f, 0.5f, 0.0f, 0.0f, 10.0f, 0.0f},
        {"zero size sum along y", 0.5f, 0.5f, 10.0f, 0.0f, 0.0f, 0.0f},
        {"sizes cancelling", 0.5f, 0.5f, 1.0f, -1.0f, 10.0f, 0.0f},
        {"negative size sum", 0.5f, 0.5f, -10.0f, 0.0f, 10.0f, 0.0f},
        {"NaN size", 0.5f, 0.5f, kNaN, 0.0f, 10.0f, 0.0f},
        {"negative infinite tile size", 0.5f, 0.5f, -kInf, 0.0f, 10.0f, 0.0f},
        {"infinite edge size: h is inf / inf", 0.5f, 0.5f, 10.0f, kInf, 10.0f, 0.0f},
        {"infinite sizes cancelling", 0.5f, 0.5f, kInf, -kInf, 10.0f, 0.0f},
        {"infinite tile size, infinite x", kInf, 0.5f, kInf, 0.0f, 10.0f, 0.0f},
        {"NaN x", kNaN, 0.5f, 10.0f, 0.0f, 10.0f, 0.0f},
        {"NaN y", 0.5f, kNaN, 10.0f, 0.0f, 10.0f, 0.0f},
        {"infinite x", kInf, 0.5f, 10.0f, 0.0f, 10.0f, 0.0f},
        {"infinite y", 0.5f, -kInf, 10.0f, 0.0f, 10.0f, 0.0f},
        {"x beyond 32 bits", 3e9f, 0.5f, 10.0f, 0.0f, 10.0f, 0.0f},
        {"y beyond 32 bits", 0.5f, -3e9f, 10.0f, 0.0f, 10.0f, 0.0f},
        {"tile sum above 2^24", big, 0.5f, 10.0f, 0.0f, 10.0f, 0.0f},
        {"tile sum below -2^24", -big, -3.5f, 10.0f, 0.0f, 10.0f, 0.0f},
        {"NaN shift on an odd row", 0.5f, 1.5f, 10.0f, 0.0f, 10.0f, kNaN},
        {"huge shift on an odd row", 0.5f, 1.5f, 10.0f, 0.0f, 10.0f, 1e10f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = base;
        board.tileSizeX = c.tileSizeX;
        board.edgeSizeX = c.edgeSizeX;
        board.tileSizeY = c.tileSizeY;
        board.rowShift = c.rowShift;
        EXPECT_SAME_COLOR(kGrey, board.At(c.x, c.y));
    }
}

// An infinite tile size with finite edges and coordinates gives the period
// p = inf, so u = (x * 10) / p = 0 and h = (edgeSize * 0.5) / p = 0: every
// point lies at the start of tile 0 along that axis, where a board with no
// edge band along it shows its plain part.
TEST(Chessboard, InfiniteTileSizesPutEveryPointInTileZero)
{
    Board issue;
    issue.tileSizeX = kInf;
    issue.edgeSizeX = issue.edgeSizeY = 0.2f;
    EXPECT_SAME_COLOR(kBlack, issue.At(0.3f, 0.05f));

    struct Case {
        const char* name;
        float tileSizeX, edgeSizeX, tileSizeY, edgeSizeY;
        bool alongX, alongY; // u = 0, v = 0
    };
    const Case cases[] = {
        {"along x", kInf, 0.2f, 1.0f, 0.2f, true, false},
        {"along y", 1.0f, 0.3f, kInf, 0.2f, false, true},
        {"along both", kInf, 0.2f, kInf, 0.4f, true, true},
        {"finite sizes whose sum overflows", 3e38f, 3e38f, 1.0f, 0.2f, true, false},
    };
    for (const Case& c : cases) {
        for (float blur : {0.0f, 0.3f}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", blur " << blur);
            Board board;
            board.position3 = board.position4 = 0.0f;
            board.blur = blur;
            board.tileSizeX = c.tileSizeX;
            board.edgeSizeX = c.edgeSizeX;
            board.tileSizeY = c.tileSizeY;
            board.edgeSizeY = c.edgeSizeY;
            Board reference = board;
            if (c.alongX) {
                reference.tileSizeX = 10.0f;
                reference.edgeSizeX = 0.0f;
            }
            if (c.alongY) {
                reference.tileSizeY = 10.0f;
                reference.edgeSizeY = 0.0f;
            }
            int tiled = 0;
            for (int i = -40; i <= 40; ++i) {
                const float x = static_cast<float>(i) * 0.0371f;
                const float y = static_cast<float>(i) * -0.0293f + 0.01f;
                const Text3DRGB colour = board.At(x, y);
                EXPECT_SAME_COLOR(reference.At(c.alongX ? 0.0f : x, c.alongY ? 0.0f : y), colour)
                    << "x " << x << " y " << y;
                if (!testing_support::SameColor(colour, kRed)) ++tiled;
            }
            EXPECT_GT(tiled, 40);
        }
    }
}

// Where the blend weight profileY * profileX is NaN, the edge colour shows.
TEST(Chessboard, NaNWeightsTakeTheEdgeColour)
{
    const float tiny = std::numeric_limits<float>::denorm_min();
    struct Case {
        const char* name;
        float x, y, edgeSizeX, blur;
    };
    const Case cases[] = {
        // hx = inf / inf.
        {"infinite edge size, plain profile", 0.3f, 0.5f, kInf, 0.0f},
        {"infinite edge size, filtered profile", 0.3f, 0.5f, kInf, 0.3f},
        // The window's average along x is -h / tiny = -inf, along y 0 / tiny.
        {"a denormal window", -tiny, 0.5f, 2.5f, tiny},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Board board = BandedBoard();
        board.edgeSizeX = c.edgeSizeX;
        board.blur = c.blur;
        EXPECT_SAME_COLOR(kRed, board.At(c.x, c.y));
    }
}

TEST(Chessboard, TileSumsUpToTwoToTheTwentyFourAreExact)
{
    Board board;
    board.tileSizeX = board.tileSizeY = 10.0f;
    board.position3 = board.position4 = 0.0f;
    struct Case {
        const char* name;
        float x, y;
        Text3DRGB expected;
    };
    const float big = 16777216.0f; // 2^24
    const Case cases[] = {
        // k = 2^24 - 2 + 0 + 2 = 2^24, a multiple of 4: the first entry.
        {"sum 2^24", big - 2.0f, 0.5f, kBlack},
        // k = -2^24 - 2 + 2 = -2^24: the first entry.
        {"sum -2^24", -big - 2.0f, 0.5f, kBlack},
        // iu = 2^30 and iv = -2^30 are each in range and cancel: k = 2, the third entry.
        {"opposite huge indices", 1073741824.0f, -1073741824.0f, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_SAME_COLOR(c.expected, board.At(c.x, c.y));
    }
}

} // namespace
