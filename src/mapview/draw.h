// Drawing the level: the linedefs, then the crosses of the things.
#pragma once

#include <cstdint>

#include "mapview/vertex_pass.h"
#include "wad/wad_file.h"

// Screen points of every vertex the VERTEXES lump holds, in lump order, without
// allocation; 32 bits, since a zoomed-in view puts far vertices past 16 bits.
struct VertexTables {
  int32_t screenX[kMostVertices];
  int32_t screenY[kMostVertices];
  int32_t count;
};
extern VertexTables ProjectedVertices;
extern int16_t maxColor;

void DrawLevel(LevelFile& level);
// The crosses of the things shown in currentSkillView, all but thing leftOut.
void DrawThings(LevelFile& level, int16_t leftOut = -1);
// The whole picture again in currentView: a cleared frame, the level, the things but leftOut.
void RedrawLevel(LevelFile& level, int16_t leftOut);
// The four pixels next to (x, y), left, right, below, above.
void DrawCross(int32_t x, int32_t y, int16_t color);
