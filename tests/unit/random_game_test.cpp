// Thousands of random clicks and frame times: the board's invariants hold after every frame.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "board/board.h"
#include "platform/events.h"
#include "play/animation.h"
#include "play/pointer.h"
#include "test_board.h"

namespace tv {
namespace {

// Checks the global game after one frame. lockedBefore holds, per tile address, whether that tile
// was Locked in any earlier frame. ASSERT inside a helper leaves only the helper, so the caller
// must check HasFatalFailure to stop the run.
void checkInvariants(const std::map<const Tile*, bool>& lockedBefore, int frame) {
  std::set<std::pair<std::int64_t, std::int64_t>> cells;
  for (const Tile& t : game.tiles) {
    cells.insert({t.col, t.row});
    ASSERT_TRUE(t.angle >= 0 && t.angle <= 360) << frame;
    // Slide offsets and directions may be nonzero only while a swap runs.
    if (game.swapping == 0) {
      ASSERT_EQ(t.offsetX, 0) << frame;
      ASSERT_EQ(t.offsetY, 0) << frame;
      ASSERT_EQ(t.dirX, 0) << frame;
      ASSERT_EQ(t.dirY, 0) << frame;
    }
    if (lockedBefore.at(&t)) {
      ASSERT_EQ(t.state, Locked) << "a locked tile came loose in frame " << frame;
    }
  }
  // The set drops repeated cells, so any size below the tile count means two tiles share a cell.
  ASSERT_EQ(cells.size(), game.tiles.size()) << "two tiles share a cell in frame " << frame;
  for (const Tile* slot : game.selection) {
    if (slot != nullptr) {
      ASSERT_NE(slot->state, Locked) << frame;
    }
  }
  if (game.swapping == 0) {
    ASSERT_EQ(game.selection[1], nullptr) << frame;
  }
  // With no swap or turn running, a tile left in the first slot must show as Selected.
  if (game.swapping == 0 && game.rotationTarget == 0 && game.selection[0] != nullptr) {
    ASSERT_EQ(game.selection[0]->state, Selected) << frame;
  }
}

TEST(RandomGame, InvariantsHoldThroughThousandsOfRandomFrames) {
  for (std::int64_t autoSnap : {0, 1}) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
      testing::makeGrid(4, 3, 40);
      game.autoSnap = autoSnap;
      game.screenOffsetX = 30;
      game.gridOffsetY = 5;
      fake::state().generator.seed(seed);
      shuffleTiles();
      // Mixing in autoSnap gives each of the six runs its own pointer and click sequence, apart
      // from the platform generator that deals the tiles.
      std::mt19937_64 rng(seed * 77 + autoSnap);
      std::map<const Tile*, bool> locked;
      for (const Tile& t : game.tiles) locked[&t] = false;
      for (int frame = 0; frame < 4000; ++frame) {
        // The grid spans x 30 to 190 and y 5 to 125 (40-pixel cells at the offsets set above), so
        // these ranges also land pointers off every edge.
        fake::state().pointerX = std::uniform_int_distribution<std::int64_t>(-5, 230)(rng);
        fake::state().pointerY = std::uniform_int_distribution<std::int64_t>(-5, 130)(rng);
        // Rolls 0 to 3 send a left release, 4 a right release, 5 an event of kind 0, and 6 to 9
        // nothing.
        const int roll = std::uniform_int_distribution<int>(0, 9)(rng);
        if (roll < 4) testing::sendEvent(LeftRelease);
        if (roll == 4) testing::sendEvent(RightRelease);
        if (roll == 5) testing::sendEvent(0);
        // Frames run from 0 to 0.04 time units, so zero-length frames are tested too.
        game.timeFactor = std::uniform_int_distribution<int>(0, 40)(rng) / 1000.0f;
        handlePointer();
        stepAnimation();
        checkInvariants(locked, frame);
        if (HasFatalFailure()) return;
        // A tile stays marked once it has been Locked, so a later unlock fails the check.
        for (const Tile& t : game.tiles) locked[&t] = locked[&t] || t.state == Locked;
        // A win restarts play with every tile Free and no lock remembered, so the run keeps
        // playing all 4000 frames.
        if (game.phase == Won) {
          for (Tile& t : game.tiles) t.state = Free;
          for (auto& [tile, was] : locked) was = false;
          game.phase = Playing;
          shuffleTiles();
        }
      }
      // The random player did reach the tiles: its clicks on them, and the swaps, turns and snaps they
      // started, were heard more than a hundred times.
      EXPECT_GT(fake::soundsPlayed().size(), 100u) << autoSnap << " " << seed;
    }
  }
}

}  // namespace
}  // namespace tv
