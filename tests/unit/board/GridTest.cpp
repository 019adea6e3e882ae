/*
 * Checks the board's geometry and its occupancy map: which cells exist, which lie on the rim, how
 * cells map to points and how neighbours are collected. The grid is 13 by 13 cells, numbered 0 to
 * 12, with y growing upwards, so (0, 12) is the top left corner. Cells are float vectors here and
 * are compared exactly. Tests that need items place them at rest without animation and then read
 * the board's answers directly.
 */
#include "tests/unit/board/BoardFixture.h"
#include <set>

using namespace board_test;
using eng::Vec2;

namespace {

class GridTest : public BoardTest {};

} // namespace

TEST_F(GridTest, ValidityAndOutlineOfCells) {
    struct Case {
        Vec2 cell;
        bool valid, outline;
    };
    // The invalid cells lie one step off the grid, at -1 and 13. (1, 1) and (11, 11) are valid but
    // one step inside the rim. The outline is asked for valid cells only.
    const Case cases[] = {
        {{0, 0}, true, true},    {{12, 5}, true, true},   {{6, 12}, true, true},   {{1, 1}, true, false},
        {{11, 11}, true, false}, {{13, 0}, false, false}, {{0, -1}, false, false}, {{12, 12}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(board->isGridPosValid(c.cell), c.valid) << c.cell.x << "," << c.cell.y;
        if (c.valid) {
            EXPECT_EQ(board->isGridPosOutline(c.cell), c.outline) << c.cell.x << "," << c.cell.y;
        }
    }
}

// The rim has 4 * 12 = 48 cells, so its corners fall on indices 0, 12, 24 and 36, and two laps
// make 96 entries. An orbit index that has run past 47 still finds its cell: entry 48 is (0, 12)
// again.
TEST_F(GridTest, OutlineHoldsTwoIdenticalClockwiseLaps) {
    ASSERT_EQ(board->outline.size(), 96u);
    EXPECT_EQ(board->outline[0], Vec2(0, 12));
    EXPECT_EQ(board->outline[12], Vec2(12, 12));
    EXPECT_EQ(board->outline[24], Vec2(12, 0));
    EXPECT_EQ(board->outline[36], Vec2(0, 0));
    EXPECT_EQ(board->outline[47], Vec2(0, 11));
    EXPECT_EQ(board->outline[48], Vec2(0, 12));
    std::set<Vec2> lap;
    for (size_t k = 0; k < 48; ++k) {
        EXPECT_EQ(board->outline[k], board->outline[k + 48]);
        EXPECT_TRUE(board->isGridPosOutline(board->outline[k]));
        lap.insert(board->outline[k]);
        // Clockwise neighbours: every entry is one side step from the one before.
        const Vec2 step = board->outline[(k + 1) % 48] - board->outline[k];
        // The modulo compares the last entry, (0, 11), with the first, (0, 12), so the lap has to
        // close as well.
        EXPECT_EQ(std::abs(step.x) + std::abs(step.y), 1.f) << k;
    }
    EXPECT_EQ(lap.size(), 48u);
}

// The ring runs from 1 to 11 on both axes, which gives 4 * 10 = 40 cells. It starts top left at
// (1, 11) and goes clockwise, like the outline.
TEST_F(GridTest, InnerOutlineIsTheRingInsideTheRim) {
    const std::vector<Vec2> ring = board->getInnerOutline();
    ASSERT_EQ(ring.size(), 40u);
    EXPECT_EQ(ring[0], Vec2(1, 11));
    EXPECT_EQ(ring[1], Vec2(2, 11));
    EXPECT_EQ(ring[10], Vec2(11, 11));
    EXPECT_EQ(ring[11], Vec2(11, 10));
    EXPECT_EQ(ring[38], Vec2(1, 9));
    EXPECT_EQ(ring[39], Vec2(1, 10));
    std::set<Vec2> unique(ring.begin(), ring.end());
    EXPECT_EQ(unique.size(), 40u);
    for (const Vec2& cell : ring) {
        const bool onRing = cell.x == 1 || cell.y == 1 || cell.x == 11 || cell.y == 11;
        EXPECT_TRUE(onRing && !board->isGridPosOutline(cell)) << cell.x << "," << cell.y;
    }
}

TEST_F(GridTest, CellsAndPointsMapBothWays) {
    EXPECT_FLOAT_EQ(board->getCellSize(), 40.f);
    EXPECT_EQ(board->getPointForGridPosCentered(Vec2(0, 0)), Vec2(20, 20));
    EXPECT_EQ(board->getPointForGridPosCentered(Vec2(12, 6)), Vec2(500, 260));
    EXPECT_EQ(board->getGridPosForPoint(Vec2(39.9f, 40.0f)), Vec2(0, 1));
    // Points are rounded down, not towards zero. Otherwise -0.1 / 40 would give column 0, and a
    // touch just left of the board would land on it.
    EXPECT_EQ(board->getGridPosForPoint(Vec2(-0.1f, 5)), Vec2(-1, 0));
    EXPECT_EQ(board->getGridPosForPoint(Vec2(519.9f, 519.9f)), Vec2(12, 12));
}

TEST_F(GridTest, ContentSizeScalesTheGridPicture) {
    EXPECT_EQ(board->getContentSize(), eng::Size(520, 520));
    EXPECT_EQ(board->contentNode->getContentSize(), eng::Size(520, 520));
    // The test picture of the grid lines is 100 points wide.
    EXPECT_FLOAT_EQ(board->linesSprite->getScale(), 520.f / 100.f * 1.25f);
    EXPECT_EQ(board->linesSprite->getPosition(), Vec2(260, 260));
}

TEST_F(GridTest, NeighboursAreInnerItemsInOffsetOrder) {
    // Fill everything around (1, 1) and (5, 5); the rim around (1, 1) must not count.
    for (int x = 0; x <= 6; ++x)
        for (int y = 0; y <= 6; ++y)
            if (Vec2(x, y) != Vec2(1, 1) && Vec2(x, y) != Vec2(5, 5))
                board->addStaticGameItem(ItemType::Asteroid, 0, Vec2(x, y), false);

    std::vector<Vec2> cells;
    for (GameItem* item : board->getAllNeighbours(Vec2(1, 1)))
        cells.push_back(item->gridPos);
    // The order starts on the left and goes clockwise. Five of the eight cells around (1, 1) have
    // x or y equal to 0 and drop out, although they hold items.
    EXPECT_EQ(cells, (std::vector<Vec2>{{1, 2}, {2, 2}, {2, 1}}));

    cells.clear();
    for (GameItem* item : board->getAllNeighbours(Vec2(5, 5)))
        cells.push_back(item->gridPos);
    EXPECT_EQ(cells, (std::vector<Vec2>{{4, 5}, {4, 6}, {5, 6}, {6, 6}, {6, 5}, {6, 4}, {5, 4}, {4, 4}}));
}

TEST_F(GridTest, AnEntryNamingNoItemIsAnEmptyCell) {
    board->addStaticGameItem(ItemType::Planet, 1, Vec2(4, 5), false);
    // A key with a null item has to read like a missing key such as (7, 7). (5, 5) touches (5, 4),
    // so the neighbour walk below meets the null entry too.
    board->occupancy[Vec2(5, 5)] = nullptr;
    EXPECT_EQ(board->getItemForGridPos(Vec2(5, 5)), nullptr);
    EXPECT_EQ(board->getItemForGridPos(Vec2(7, 7)), nullptr);
    const std::vector<GameItem*> around = board->getAllNeighbours(Vec2(5, 4));
    ASSERT_EQ(around.size(), 1u);
    EXPECT_EQ(around[0]->gridPos, Vec2(4, 5));
}

// The map is ordered by x and then by y, whatever the order of insertion. The copy test in
// PlacementTest.cpp relies on this to walk two boards side by side.
TEST_F(GridTest, OccupancyIsWalkedColumnByColumn) {
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(3, 1), false);
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(1, 9), false);
    board->addStaticGameItem(ItemType::Planet, 0, Vec2(1, 2), false);
    std::vector<Vec2> order;
    for (const auto& entry : board->occupancy)
        order.push_back(entry.first);
    EXPECT_EQ(order, (std::vector<Vec2>{{1, 2}, {1, 9}, {3, 1}}));
}
