// Turning the chosen picture into the board: fit, grid, tiles, background, deal and overlays.
#pragma once
#include <cstdint>
#include <string>

#include "platform/handles.h"

namespace tv {

// Builds the whole board from the picture at path. Returns "" when the board is built, else why
// the picture cannot become one (a sentence for the player), leaving the board unfinished.
[[nodiscard]] std::string buildBoard(const std::string& path);

// Starts decoding the picture at path for buildBoard(path), on a second thread: the fitted size does
// not depend on the difficulty, so this can be done while the player is still choosing one.
void prepareBoard(const std::string& path);

// True when a width x height picture is too tall for the screen's full width, so that its height
// is the side fitted to the screen.
bool fitsByHeight(std::int64_t width, std::int64_t height);

// The size a width x height picture takes on the screen: one side at the screen's edge, the other
// following the aspect ratio as resizeKeepingAspect computes it (0 when it rounds to nothing).
void screenFitSize(std::int64_t width, std::int64_t height, std::int64_t& fittedWidth,
                   std::int64_t& fittedHeight);

// Rescales image so that the one side given as 0 follows the current aspect ratio.
void resizeKeepingAspect(Handle image, std::int64_t width, std::int64_t height);

// Deals every tile to a free cell with a random quarter turn, again while the deal comes out solved.
void shuffleTiles();

}  // namespace tv
