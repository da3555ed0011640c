/*
 * Files the lines of a level in a grid and finds the line nearest to a point; it also tells
 * whether a segment passes through a box. Each line is entered in every cell its bounding box
 * touches, so one line may stand in many cells. Queries therefore stamp the lines they have looked
 * at with a number raised for each query, which changes the grid and allows one query at a time.
 * Sides are told by the sign of a whole-number product, so a point on a line is recognised
 * exactly.
 */
#include "check/line_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Cells per line are bounded, so a level of long lines cannot fill memory: the cells grow instead.
constexpr int64_t kMostCellEntries = 4 << 20;

// Positive when p lies to the left of the way from a to b, negative to the right, 0 on the line
// through them. From (0, 0) to (10, 0) the point (5, 3) gives 30. Two differences of 60000 already
// multiply past 32 bits, hence the wide type.
int64_t Cross(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t px, int64_t py) {
  return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}
}  // namespace

bool SegmentCrossesBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t left, int32_t bottom, int32_t right,
                       int32_t top) {
  // As the engine tests a move: the boxes overlap inside, then the line parts the corners.
  if (right <= std::min(x1, x2) || left >= std::max(x1, x2) || top <= std::min(y1, y2) || bottom >= std::max(y1, y2)) {
    return false;
  }
  const int64_t corners[4] = {Cross(x1, y1, x2, y2, left, bottom), Cross(x1, y1, x2, y2, right, bottom),
                              Cross(x1, y1, x2, y2, left, top), Cross(x1, y1, x2, y2, right, top)};
  // A corner on the line gives 0 and counts for neither side. For the box from 0 to 10, the line
  // from (0, 20) to (20, 0) gives 0 at (10, 10) and negative values at the other corners, so it
  // does not cross.
  const bool anyLeft = std::any_of(std::begin(corners), std::end(corners), [](int64_t c) { return c > 0; });
  const bool anyRight = std::any_of(std::begin(corners), std::end(corners), [](int64_t c) { return c < 0; });
  return anyLeft && anyRight;
}

LineGrid BuildLineGrid(const LevelData& level, const std::vector<int32_t>& points) {
  LineGrid grid;
  grid.level = &level;
  grid.seen.assign(level.lines.size(), 0);
  int32_t minX = std::numeric_limits<int32_t>::max(), minY = minX;
  int32_t maxX = std::numeric_limits<int32_t>::min(), maxY = maxX;
  auto take = [&](int32_t x, int32_t y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  for (const LevelLine& line : level.lines) {
    take(level.vertices[line.start].x, level.vertices[line.start].y);
    take(level.vertices[line.end].x, level.vertices[line.end].y);
  }
  for (size_t i = 0; i + 1 < points.size(); i += 2) take(points[i], points[i + 1]);
  // With neither lines nor points columns stays 0, which the queries test before they use a cell.
  if (minX > maxX) return grid;
  grid.minX = minX;
  grid.minY = minY;
  auto span = [&](int32_t low, int32_t high) { return (high - grid.minX) / grid.cellSize - (low - grid.minX) / grid.cellSize + 1; };
  // The entries are counted before any is stored. Doubling the cell shrinks the count: with minX
  // 0, a line from x 100 to 300 spans three columns at size 128 and two at 256. The limit on the
  // size ends the loop in any case.
  for (;;) {
    int64_t entries = 0;
    for (const LevelLine& line : level.lines) {
      const LevelVertex& a = level.vertices[line.start];
      const LevelVertex& b = level.vertices[line.end];
      entries += int64_t{span(std::min(a.x, b.x), std::max(a.x, b.x))} *
                 ((std::max(a.y, b.y) - grid.minY) / grid.cellSize - (std::min(a.y, b.y) - grid.minY) / grid.cellSize + 1);
    }
    if (entries <= kMostCellEntries || grid.cellSize >= (1 << 17)) break;
    grid.cellSize *= 2;
  }
  grid.columns = (maxX - minX) / grid.cellSize + 1;
  grid.rows = (maxY - minY) / grid.cellSize + 1;
  const size_t cells = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
  std::vector<uint32_t> counts(cells + 1, 0);
  auto forCells = [&](const LevelLine& line, auto visit) {
    const LevelVertex& a = level.vertices[line.start];
    const LevelVertex& b = level.vertices[line.end];
    const int32_t c1 = (std::min(a.x, b.x) - minX) / grid.cellSize, c2 = (std::max(a.x, b.x) - minX) / grid.cellSize;
    const int32_t r1 = (std::min(a.y, b.y) - minY) / grid.cellSize, r2 = (std::max(a.y, b.y) - minY) / grid.cellSize;
    for (int32_t r = r1; r <= r2; ++r) {
      for (int32_t c = c1; c <= c2; ++c) visit(static_cast<size_t>(r) * static_cast<size_t>(grid.columns) + static_cast<size_t>(c));
    }
  };
  // Counting into the slot after the cell makes the running sum below give each cell's start.
  for (const LevelLine& line : level.lines) forCells(line, [&](size_t cell) { ++counts[cell + 1]; });
  for (size_t i = 1; i <= cells; ++i) counts[i] += counts[i - 1];
  // Copied before the fill, which moves counts[cell] past each entry it writes.
  grid.cellStart = counts;
  grid.cellLines.resize(counts[cells]);
  for (uint32_t n = 0; n < level.lines.size(); ++n) {
    forCells(level.lines[n], [&](size_t cell) { grid.cellLines[counts[cell]++] = n; });
  }
  return grid;
}

NearestLine FindNearestLine(LineGrid& grid, int32_t x, int32_t y, CheckBudget& budget) {
  NearestLine nearest;
  if (grid.columns == 0) return nearest;
  const LevelData& level = *grid.level;
  const int32_t cx = std::clamp((x - grid.minX) / grid.cellSize, 0, grid.columns - 1);
  const int32_t cy = std::clamp((y - grid.minY) / grid.cellSize, 0, grid.rows - 1);
  // seen starts at 0 and the first query is 1, so no line counts as seen at the start.
  ++grid.query;
  double bestSquared = std::numeric_limits<double>::infinity();
  // Has to start below 0. For the first line tie is infinite, the first comparison below fails,
  // and the line is taken only because its distance is above -1.
  double bestApart = -1;  // the distance from the line through it, to choose between lines that meet
  const int32_t lastRing = std::max(grid.columns, grid.rows);
  for (int32_t ring = 0; ring <= lastRing; ++ring) {
    for (int32_t r = cy - ring; r <= cy + ring; ++r) {
      if (r < 0 || r >= grid.rows) continue;
      const bool edgeRow = r == cy - ring || r == cy + ring;
      // The top and bottom rows of a ring are walked whole, the others at their two ends only, so
      // no cell is visited in two rings.
      for (int32_t c = cx - ring; c <= cx + ring; c += edgeRow ? 1 : 2 * ring) {
        if (c >= 0 && c < grid.columns) {
          const size_t cell = static_cast<size_t>(r) * static_cast<size_t>(grid.columns) + static_cast<size_t>(c);
          if (--budget.left < 0) return NearestLine{};
          for (uint32_t k = grid.cellStart[cell]; k < grid.cellStart[cell + 1]; ++k) {
            const uint32_t n = grid.cellLines[k];
            if (grid.seen[n] == grid.query) continue;
            grid.seen[n] = grid.query;
            if (--budget.left < 0) return NearestLine{};
            const LevelLine& line = level.lines[n];
            const LevelVertex& a = level.vertices[line.start];
            const LevelVertex& b = level.vertices[line.end];
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double lengthSquared = dx * dx + dy * dy;
            // A line of no length has no sides, and the next step would divide by zero.
            if (lengthSquared == 0) continue;
            const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / lengthSquared, 0.0, 1.0);
            const double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
            const double squared = ex * ex + ey * ey;
            const int64_t side = Cross(a.x, a.y, b.x, b.y, x, y);
            const double apart = std::abs(static_cast<double>(side)) / std::sqrt(lengthSquared);
            const double tie = 1e-9 * std::max(1.0, bestSquared);
            // Lines that meet at the nearest vertex are equally far, and the one the point stands
            // further off sideways tells the side. From (10, 1), lines from (0, 0) to (-100, 0)
            // and to (-100, -100) are both at squared distance 101; they stand 1 and about 6.4
            // apart, so the second wins.
            if (squared < bestSquared - tie || (squared <= bestSquared + tie && apart > bestApart)) {
              bestSquared = std::min(squared, bestSquared);
              bestApart = apart;
              nearest = NearestLine{static_cast<int32_t>(n), side < 0, side == 0};
            }
          }
        }
        if (ring == 0) break;
      }
    }
    // Lines not yet seen lie in rings further out, at least ring cells away.
    const double reach = static_cast<double>(ring) * grid.cellSize;
    // With cells of 128 and a best distance of 100, the search ends after ring 1. Ring 0 has reach
    // 0 and never ends it, as a nearer line may lie just across the cell's edge.
    if (nearest.line >= 0 && bestSquared < reach * reach) break;
  }
  return nearest;
}
