// Drawing the level once: the linedefs, then the crosses of the things.
#pragma once

#include <cstdint>

#include "mapview/vertex_pass.h"

// Screen points of every vertex the VERTEXES lump holds, in lump order, without allocation.
struct VertexTables {
  int16_t screenX[kMostVertices];
  int16_t screenY[kMostVertices];
  int32_t count;
};
extern VertexTables ProjectedVertices;
extern int16_t maxColor;

void DrawLevel();
void DrawThings();
// The four pixels next to (x, y), left, right, below, above.
void DrawCross(int32_t x, int32_t y, int16_t color);
