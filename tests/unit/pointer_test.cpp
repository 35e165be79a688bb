// The hover scan and what one fetched event does in each play mode.
#include "play/pointer.h"

#include <gtest/gtest.h>

#include "platform/events.h"
#include "test_board.h"

namespace tv {
namespace {

using testing::makeGrid;
using testing::sendEvent;
using testing::tileAt;

using testing::kClick;
using testing::kSnap;
using testing::kSwap;
using testing::kWoosh;

// As the hover cases show, the play board is 3 columns by 2 rows of 100-pixel cells, spanning x 50
// to 350 and y 60 to 260, with 6 tiles.
void makeBoard() { testing::makePlayBoard(); }

// Cell edges are inclusive at both ends, so a pixel on a shared edge matches two tiles and the
// tile met first in the list wins.
TEST(HoverScan, FindsTheTileUnderThePointer) {
  struct Case {
    const char* what;
    std::int64_t x, y, col, row;
  } cases[] = {
      {"inside a cell", 175, 90, 1, 0},
      {"top-left corner pixel", 50, 60, 0, 0},
      {"shared vertical edge goes to the earlier tile", 150, 90, 0, 0},
      {"shared horizontal edge goes to the earlier tile", 260, 160, 2, 0},
      {"right edge of the grid is inclusive", 350, 260, 2, 1},
      {"left margin", 49, 90, -1, -1},
      {"below the grid", 120, 261, -1, -1},
      {"outside the client area", -1, -1, -1, -1},
  };
  // The board is rebuilt for each case, so each pointer position is scanned on a fresh board.
  for (const Case& c : cases) {
    makeBoard();
    fake::state().pointerX = c.x;
    fake::state().pointerY = c.y;
    // With no event queued, one call only scans for the tile under the pointer.
    handlePointer();
    EXPECT_EQ(game.hoverCol, c.col) << c.what;
    EXPECT_EQ(game.hoverRow, c.row) << c.what;
  }
}

TEST(HoverScan, SkipsLockedTilesAndFollowsSlidingOnes) {
  makeBoard();
  // x = 150 is the edge that (0,0) shares with (1,0); locking (0,0) leaves (1,0) as the only
  // match.
  tileAt(0, 0).state = Locked;
  fake::state().pointerX = 150;  // the edge shared by a locked tile and its neighbour
  fake::state().pointerY = 90;
  handlePointer();
  EXPECT_EQ(game.hoverCol, 1);

  makeBoard();
  Tile& sliding = tileAt(2, 1);
  // Cell (2,1) spans x 250 to 350; at -230 the tile is drawn over 20 to 120.
  sliding.offsetX = -230;  // drawn over cell (0, 1) and past the grid's left edge
  // Moves the list's first tile to its end, changing the order in which the scan meets the tiles.
  game.tiles.splice(game.tiles.end(), game.tiles, game.tiles.begin());
  fake::state().pointerX = 125;
  fake::state().pointerY = 200;
  handlePointer();
  EXPECT_EQ(game.hoverCol, 0);  // the resting tile earlier in the list wins over the sliding one
  EXPECT_EQ(game.hoverRow, 1);
  // x = 25 lies only in the sliding tile's span of 20 to 120, left of the grid, so only the offset
  // can find it.
  fake::state().pointerX = 25;
  handlePointer();
  EXPECT_EQ(game.hoverCol, 2);  // the sliding tile is found at its offset
  EXPECT_EQ(game.hoverRow, 1);
}

TEST(HoverScan, HoversAndPicksByEachTilesCurrentCellNotItsHome) {
  for (std::int64_t col = 0; col < 3; ++col) {
    for (std::int64_t row = 0; row < 2; ++row) {
      SCOPED_TRACE(::testing::Message() << "pointer over cell (" << col << ", " << row << ")");
      makeBoard();
      // Every tile away from home: home (c, r) sits in cell ((c + 1) % 3, 1 - r).
      for (Tile& t : game.tiles) {
        // The tile in cell (col, row) then has home ((col + 2) % 3, 1 - row); for example, cell
        // (0, 1) holds the tile whose home is (2, 0).
        t.col = (t.homeCol + 1) % 3;
        t.row = 1 - t.homeRow;
      }
      testing::pointAtCell(col, row);
      // As in the mode table, the first call takes the message and the second fetches the release
      // from the queue.
      sendEvent(LeftRelease);
      handlePointer();
      handlePointer();
      EXPECT_EQ(game.hoverCol, col);
      EXPECT_EQ(game.hoverRow, row);
      ASSERT_NE(game.selection[0], nullptr);
      EXPECT_EQ(game.selection[0]->homeCol, (col + 2) % 3);
      EXPECT_EQ(game.selection[0]->homeRow, 1 - row);
    }
  }
}

// At x = 300 only column 2's span holds, so each of the 6 tiles reads x and only (2,0) and (2,1)
// also read y: 6 + 2 = 8 reads.
TEST(HoverScan, ReadsTheYPositionOnlyForTilesWhoseColumnSpanHolds) {
  makeBoard();
  fake::state().pointerX = 300;
  fake::state().pointerY = 200;
  handlePointer();
  // Tiles (0,0), (0,1), (1,0), (1,1) read x only; (2,0) reads x and y; (2,1) x and y and is found.
  EXPECT_EQ(fake::state().pointerReads, 8);
}

// The four situations the table sets up before its one event: no pick, one pick pending, a swap
// under way, and a tile turning.
enum class Mode { Idle, OnePick, Swapping, Turning };

struct ModeCase {
  const char* name;
  Mode mode;
  std::int64_t event;
  // Chooses between pointing at cell (0,0), which holds the pick, and cell (2,0), which holds T.
  bool overPick;      // the pointer is over the pending pick (One pick), else over tile T at (2, 1)
  // When set, T's angle is 0; with autoSnap on, a left release then locks it instead of selecting
  // it.
  bool tHomeUpright;  // T stands home upright, AutoSnap on
  // Expected afterwards:
  std::int64_t tState;
  // swapping and rotationTarget are the expected game fields; the slot flags say which tile each
  // selection slot holds afterwards.
  std::int64_t swapping, rotationTarget;
  bool slot0IsT, slot0IsPick, slot1IsT;
  std::vector<Handle> sounds;
  // Whether T was moved to the end of the tile list.
  bool tLast;
  std::int64_t phase;
};

class ModeTable : public ::testing::TestWithParam<ModeCase> {};

// The table shows that during a swap or a turn every event is dropped, even the close request, and
// phase stays Playing; in the other modes a close request sets Quit.
TEST_P(ModeTable, OneEventChangesFieldsSlotsListAndSounds) {
  const ModeCase& c = GetParam();
  makeBoard();
  game.autoSnap = 1;
  Tile& pick = tileAt(0, 0);
  Tile& t = tileAt(2, 0);
  // makePlayBoard decides T's angle otherwise; only the cases that want it upright set it to 0.
  if (c.tHomeUpright) t.angle = 0;
  Tile& turner = tileAt(1, 1);
  // OnePick leaves the pick Selected in slot 0; Swapping fills both slots and sets swapping;
  // Turning puts turner in slot 0 with a target of 180.
  switch (c.mode) {
    case Mode::Idle:
      break;
    case Mode::OnePick:
      pick.state = Selected;
      game.selection = {&pick, nullptr};
      break;
    case Mode::Swapping:
      pick.state = turner.state = Selected;
      game.selection = {&pick, &turner};
      game.swapping = 1;
      break;
    case Mode::Turning:
      game.selection = {&turner, nullptr};
      game.rotationTarget = 180;
      break;
  }
  if (c.overPick)
    testing::pointAtCell(0, 0);
  else
    testing::pointAtCell(2, 0);
  sendEvent(c.event);
  handlePointer();  // takes the message from the system
  handlePointer();  // fetches the event from the queue

  EXPECT_EQ(t.state, c.tState);
  EXPECT_EQ(game.swapping, c.swapping);
  EXPECT_EQ(game.rotationTarget, c.rotationTarget);
  EXPECT_EQ(game.selection[0] == &t, c.slot0IsT);
  EXPECT_EQ(game.selection[0] == &pick, c.slot0IsPick);
  EXPECT_EQ(game.selection[1] == &t, c.slot1IsT);
  EXPECT_EQ(fake::soundsPlayed(), c.sounds);
  // Compares addresses, so the flag is true only if T itself is the last element of the list.
  EXPECT_EQ(&game.tiles.back() == &t, c.tLast);
  EXPECT_EQ(game.phase, c.phase);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Play, ModeTable, ::testing::Values(
    ModeCase{.name = "IdleLeftPicks",
             .mode = Mode::Idle, .event = LeftRelease, .overPick = false, .tHomeUpright = false,
             .tState = Selected, .swapping = 0, .rotationTarget = 0,
             .slot0IsT = true, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {kClick}, .tLast = false, .phase = Playing},
    ModeCase{.name = "IdleLeftOnHomeTileLocksIt",
             .mode = Mode::Idle, .event = LeftRelease, .overPick = false, .tHomeUpright = true,
             .tState = Locked, .swapping = 0, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {kClick, kSnap}, .tLast = false, .phase = Playing},
    ModeCase{.name = "IdleRightTurns",
             .mode = Mode::Idle, .event = RightRelease, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 0, .rotationTarget = 180,
             .slot0IsT = true, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {kWoosh}, .tLast = true, .phase = Playing},
    ModeCase{.name = "IdleClose",
             .mode = Mode::Idle, .event = CloseRequest, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 0, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {}, .tLast = false, .phase = Quit},
    ModeCase{.name = "PickLeftStartsSwap",
             .mode = Mode::OnePick, .event = LeftRelease, .overPick = false, .tHomeUpright = false,
             .tState = Selected, .swapping = 1, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = true, .slot1IsT = true,
             .sounds = {kClick, kSwap}, .tLast = true, .phase = Playing},
    ModeCase{.name = "PickLeftOnHomeTileLocksAndKeepsPick",
             .mode = Mode::OnePick, .event = LeftRelease, .overPick = false, .tHomeUpright = true,
             .tState = Locked, .swapping = 0, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = true, .slot1IsT = false,
             .sounds = {kClick, kSnap}, .tLast = false, .phase = Playing},
    ModeCase{.name = "PickLeftOnPickUnpicks",
             .mode = Mode::OnePick, .event = LeftRelease, .overPick = true, .tHomeUpright = false,
             .tState = Free, .swapping = 0, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {kClick}, .tLast = false, .phase = Playing},
    ModeCase{.name = "PickRightTurnsAnotherTile",
             .mode = Mode::OnePick, .event = RightRelease, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 0, .rotationTarget = 180,
             .slot0IsT = true, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {kWoosh}, .tLast = true, .phase = Playing},
    ModeCase{.name = "PickClose",
             .mode = Mode::OnePick, .event = CloseRequest, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 0, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = true, .slot1IsT = false,
             .sounds = {}, .tLast = false, .phase = Quit},
    ModeCase{.name = "SwappingDropsLeft",
             .mode = Mode::Swapping, .event = LeftRelease, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 1, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = true, .slot1IsT = false,
             .sounds = {}, .tLast = false, .phase = Playing},
    ModeCase{.name = "SwappingDropsClose",
             .mode = Mode::Swapping, .event = CloseRequest, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 1, .rotationTarget = 0,
             .slot0IsT = false, .slot0IsPick = true, .slot1IsT = false,
             .sounds = {}, .tLast = false, .phase = Playing},
    ModeCase{.name = "TurningDropsRight",
             .mode = Mode::Turning, .event = RightRelease, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 0, .rotationTarget = 180,
             .slot0IsT = false, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {}, .tLast = false, .phase = Playing},
    ModeCase{.name = "TurningDropsClose",
             .mode = Mode::Turning, .event = CloseRequest, .overPick = false, .tHomeUpright = false,
             .tState = Free, .swapping = 0, .rotationTarget = 180,
             .slot0IsT = false, .slot0IsPick = false, .slot1IsT = false,
             .sounds = {}, .tLast = false, .phase = Playing}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(Picking, RightReleaseOnThePendingPickTurnsThatSameTile) {
  // A right release on the pending pick frees it, keeps it in slot 0 as the tile now turning to
  // 180, and moves it to the end of the list.
  makeBoard();
  Tile& pick = tileAt(0, 0);
  pick.state = Selected;
  game.selection = {&pick, nullptr};
  testing::pointAtCell(0, 0);
  sendEvent(RightRelease);
  handlePointer();
  handlePointer();
  EXPECT_EQ(pick.state, Free);
  EXPECT_EQ(game.selection[0], &pick);
  EXPECT_EQ(game.rotationTarget, 180);
  EXPECT_EQ(&game.tiles.back(), &pick);
}

// a sits in cell (2,0) and b in (0,1), so a heads left and down (-1, 1) and b right and up (1,
// -1).
TEST(Picking, SwapMovesBothTilesToTheEndWithDirectionsTowardsEachOther) {
  makeBoard();
  Tile& a = tileAt(2, 0);
  Tile& b = tileAt(0, 1);
  a.state = Selected;
  game.selection = {&a, nullptr};
  testing::pointAtCell(0, 1);
  sendEvent(LeftRelease);
  handlePointer();
  handlePointer();
  auto last = game.tiles.rbegin();
  // The tile clicked second ends last, with the first pick just before it.
  EXPECT_EQ(&*last, &b);
  EXPECT_EQ(&*std::next(last), &a);
  EXPECT_EQ(std::make_pair(a.dirX, a.dirY), std::make_pair(std::int64_t{-1}, std::int64_t{1}));
  EXPECT_EQ(std::make_pair(b.dirX, b.dirY), std::make_pair(std::int64_t{1}, std::int64_t{-1}));
  // Splicing reorders the tiles without losing or copying any: all 6 remain.
  EXPECT_EQ(game.tiles.size(), 6u);
}

TEST(Picking, ReleasesAwayFromEveryTileDoNothingButCloseStillQuits) {
  makeBoard();
  // (5, 5) is left of the grid's first column at 50 and above its first row at 60, so no tile is
  // under the pointer.
  fake::state().pointerX = 5;
  fake::state().pointerY = 5;
  for (std::int64_t kind : {LeftRelease, RightRelease}) {
    sendEvent(kind);
    handlePointer();
    handlePointer();
  }
  // With no tile under the pointer, neither release plays a sound or picks anything.
  EXPECT_TRUE(fake::soundsPlayed().empty());
  EXPECT_EQ(game.selection[0], nullptr);
  sendEvent(CloseRequest);
  handlePointer();
  handlePointer();
  // The close request does not need a tile and still ends play.
  EXPECT_EQ(game.phase, Quit);
}

// inRange is inclusive at both ends, and a range of a single value holds only that value.
TEST(Picking, InRangeIncludesBothEnds) {
  EXPECT_TRUE(inRange(5, 5, 9));
  EXPECT_TRUE(inRange(9, 5, 9));
  EXPECT_FALSE(inRange(4, 5, 9));
  EXPECT_FALSE(inRange(10, 5, 9));
  EXPECT_TRUE(inRange(-3, -3, -3));
}

}  // namespace
}  // namespace tv
