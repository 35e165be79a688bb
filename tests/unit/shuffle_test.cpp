// Dealing tiles: one per cell, quarter turns, the order of draws, and no solved deal.
#include <gtest/gtest.h>

#include <set>

#include "board/board.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::makeGrid;

TEST(Shuffle, EveryCellHoldsOneTileAtAQuarterTurn) {
  for (auto [cols, rows] : {std::pair{5, 4}, std::pair{4, 5}, std::pair{14, 11}, std::pair{1024, 20}}) {
    makeGrid(cols, rows, 10);
    fake::state().generator.seed(cols * 100 + rows);
    shuffleTiles();
    std::set<std::pair<std::int64_t, std::int64_t>> cells;
    for (const Tile& t : game.tiles) {
      EXPECT_TRUE(t.angle == 0 || t.angle == 90 || t.angle == 180 || t.angle == 270) << t.angle;
      EXPECT_TRUE(t.col >= 0 && t.col < cols && t.row >= 0 && t.row < rows);
      cells.insert({t.col, t.row});
      EXPECT_EQ(t.state, Free);
    }
    EXPECT_EQ(cells.size(), game.tiles.size());
  }
}

TEST(Shuffle, EachAttemptDrawsColumnRowAndTurnInThatOrder) {
  makeGrid(2, 2, 10);
  // Tile 0 -> (1,1) at 90; tile 1 tries (1,1) again (taken, its turn drawn anyway), then (0,0) at 270;
  // tile 2 -> (1,0) at 0; tile 3 -> (0,1) at 180.
  fake::state().randomScript = {1, 1, 1, 1, 1, 2, 0, 0, 3, 1, 0, 0, 0, 1, 2};
  shuffleTiles();
  EXPECT_EQ(fake::state().randomCalls,
            (std::vector<std::int64_t>{1, 1, 3, 1, 1, 3, 1, 1, 3, 1, 1, 3, 1, 1, 3}));
  const std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> want = {
      {1, 1, 90}, {0, 0, 270}, {1, 0, 0}, {0, 1, 180}};
  std::size_t i = 0;
  for (const Tile& t : game.tiles) {
    EXPECT_EQ(std::make_tuple(t.col, t.row, t.angle), want[i]) << i;
    ++i;
  }
}

TEST(Shuffle, ADealThatComesOutSolvedIsDealtAgain) {
  makeGrid(2, 2, 10);
  // The first deal puts every tile home and upright; the second one does not.
  fake::state().randomScript = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0,  //
                                1, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0};
  shuffleTiles();
  EXPECT_EQ(fake::state().randomCalls.size(), 24u);
  EXPECT_EQ(game.tiles.front().col, 1);
  EXPECT_EQ(game.tiles.front().row, 1);
  EXPECT_EQ(game.tiles.back().col, 0);
  EXPECT_EQ(game.tiles.back().row, 0);
}

TEST(Shuffle, ATileMayBeDealtHomeUprightAndStaysFree) {
  makeGrid(2, 2, 10);
  fake::state().randomScript = {0, 0, 0, 0, 1, 1, 1, 0, 0, 1, 1, 0};
  shuffleTiles();
  const Tile& first = game.tiles.front();
  EXPECT_TRUE(isInPlace(first));
  EXPECT_EQ(first.state, Free);
  EXPECT_EQ(fake::state().randomCalls.size(), 12u);
}

}  // namespace
}  // namespace tv
