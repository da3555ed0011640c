// Drawing the level once: the linedefs, then the crosses of the things.
#pragma once

#include <cstdint>

// Screen points of every vertex the VERTEXES lump holds, in lump order; a
// vertex number is 16 bits, so the tables hold all of them without allocation.
struct VertexTables {
  int16_t screenX[65536];
  int16_t screenY[65536];
  int32_t count;
};
extern VertexTables ProjectedVertices;
extern int16_t maxColor;

void DrawLevel();
void DrawThings();
// The four pixels next to (x, y), left, right, below, above.
void DrawCross(int32_t x, int32_t y, int16_t color);
