// The level's lines sorted into square cells, so that a thing's questions
// (the nearest line, the lines its square crosses) look at nearby lines only.
#pragma once

#include <cstdint>
#include <vector>

#include "wad/level_lumps.h"

// What every query may still spend: a hostile level runs out of it rather than
// out of time. Each line or cell looked at costs one.
struct CheckBudget {
  int64_t left;
};

struct LineGrid {
  int32_t minX = 0, minY = 0;
  int32_t cellSize = 128;
  int32_t columns = 0, rows = 0;
  std::vector<uint32_t> cellStart;  // columns * rows + 1 offsets into cellLines
  std::vector<uint32_t> cellLines;
  const LevelData* level = nullptr;
  std::vector<uint32_t> seen;  // per line, the query that last looked at it
  uint32_t query = 0;
};

// Every line's vertices must be in the level. The grid covers the lines and
// the points given (as x, y pairs), so each of those lies in a cell.
LineGrid BuildLineGrid(const LevelData& level, const std::vector<int32_t>& points);

struct NearestLine {
  int32_t line = -1;  // -1: none (no line of any length), or the budget ran out
  bool onRight = false;  // the point lies on the line's right side
  bool onLine = false;   // the point lies on the line itself
};
NearestLine FindNearestLine(LineGrid& grid, int32_t x, int32_t y, CheckBudget& budget);

// The lowest-numbered line that blocks (by the predicate) and crosses the
// inside of the square of half-side radius around (x, y); -1 for none, -2 when
// the budget ran out.
template <typename Blocks>
int32_t FirstLineCrossingSquare(LineGrid& grid, int32_t x, int32_t y, int32_t radius, CheckBudget& budget,
                                Blocks blocks);

// Whether the segment crosses the inside of the box: touching its edge is not crossing.
bool SegmentCrossesBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t bottom, int32_t right,
                       int32_t top);

template <typename Blocks>
int32_t FirstLineCrossingSquare(LineGrid& grid, int32_t x, int32_t y, int32_t radius, CheckBudget& budget,
                                Blocks blocks) {
  const LevelData& level = *grid.level;
  const int32_t left = x - radius, right = x + radius, bottom = y - radius, top = y + radius;
  auto cellOf = [&](int32_t v, int32_t low, int32_t count) {
    const int32_t c = (v - low) / grid.cellSize;
    return c < 0 ? 0 : (c >= count ? count - 1 : c);
  };
  if (grid.columns == 0) return -1;
  const int32_t c1 = cellOf(left, grid.minX, grid.columns), c2 = cellOf(right, grid.minX, grid.columns);
  const int32_t r1 = cellOf(bottom, grid.minY, grid.rows), r2 = cellOf(top, grid.minY, grid.rows);
  ++grid.query;
  int32_t found = -1;
  for (int32_t r = r1; r <= r2; ++r) {
    for (int32_t c = c1; c <= c2; ++c) {
      const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(grid.columns) + static_cast<size_t>(c);
      for (uint32_t k = grid.cellStart[cell]; k < grid.cellStart[cell + 1]; ++k) {
        if (--budget.left < 0) return -2;
        const uint32_t n = grid.cellLines[k];
        if (grid.seen[n] == grid.query) continue;
        grid.seen[n] = grid.query;
        if (found >= 0 && static_cast<int32_t>(n) > found) continue;
        const LevelLine& line = level.lines[n];
        if (!blocks(line)) continue;
        const LevelVertex& a = level.vertices[line.start];
        const LevelVertex& b = level.vertices[line.end];
        if (SegmentCrossesBox(a.x, a.y, b.x, b.y, left, bottom, right, top)) found = static_cast<int32_t>(n);
      }
    }
  }
  return found;
}
