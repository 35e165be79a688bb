// Locking tiles that are home and upright, and recognising the restored picture.
#pragma once
#include "shell/game_state.h"

namespace tv {

// With AutoSnap on, locks the tile when it is in place, empties its selection slot and plays snap.
void trySnap(Tile& tile);

// When every tile is in place: locks them all, clears the hover cell, sets Won and plays success.
void checkCompletion();

}  // namespace tv
