// Drawing the level: the linedefs, then the crosses of the things.
#pragma once

#include <cstdint>

#include "mapview/map_view.h"
#include "wad/wad_file.h"

void DrawLevel(LevelFile& level, MapView& view);
// The crosses of the things shown in the skill view, all but thing leftOut.
void DrawThings(LevelFile& level, const MapView& view, int16_t leftOut = -1);
// The whole picture again in the current view: a cleared frame, the level, the things but leftOut.
void RedrawLevel(LevelFile& level, MapView& view, int16_t leftOut);
// The four pixels next to (x, y), left, right, below, above.
void DrawCross(int32_t x, int32_t y, int16_t color);
