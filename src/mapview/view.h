// The level table and the integer transform between map and screen.
#pragma once

#include <cstdint>
#include <string>

#include "format/level_code.h"
#include "platform/graph.h"

// The offsets are 32 bits so that a view fitted to any level can be held.
struct LevelView {
  int16_t scale;
  int32_t xOffset;
  int32_t yOffset;
};

struct LevelTableRow {
  int16_t levelCode;
  const char* mapName;
  LevelView view;
};
// E1M1 to E3M9; std::size(LevelTable) is the number of levels with a row.
inline constexpr LevelTableRow LevelTable[] = {
    {11, "E1M1", {8, -1556, 984}},  {12, "E1M2", {9, 232, 5360}},    {13, "E1M3", {7, 872, 2456}},
    {14, "E1M4", {7, -632, 5120}},  {15, "E1M5", {7, -176, 5176}},   {16, "E1M6", {11, 432, 5224}},
    {17, "E1M7", {8, -224, 3328}},  {18, "E1M8", {11, 528, 7176}},   {19, "E1M9", {7, -1296, 4328}},
    {21, "E2M1", {5, -2000, 3448}}, {22, "E2M2", {12, -176, 7264}},  {23, "E2M3", {6, -1016, 4736}},
    {24, "E2M4", {8, -32, 3358}},   {25, "E2M5", {8, 1680, 5184}},   {26, "E2M6", {11, 608, 6200}},
    {27, "E2M7", {7, -2104, 5048}}, {28, "E2M8", {11, 896, 4264}},   {29, "E2M9", {6, -1528, 3616}},
    {31, "E3M1", {10, 512, 5032}},  {32, "E3M2", {10, -376, 6112}},  {33, "E3M3", {7, -440, 4552}},
    {34, "E3M4", {9, 184, 4104}},   {35, "E3M5", {10, 824, 5328}},   {36, "E3M6", {13, 588, 5708}},
    {37, "E3M7", {9, 32, 5008}},    {38, "E3M8", {9, 224, 5112}},    {39, "E3M9", {13, 584, 6432}},
};

// Makes the row of levelCode the view and gives its map name; a level of the
// fourth episode (41 to 49) or a map (101 to 132) has no row and leaves
// the view to the fit.
// "ERROR 1 !!! Please report !!!" and the end for any other code without a row.
std::string SelectLevel(LevelView& view, int16_t levelCode);

struct ScreenPoint {
  int32_t sx, sy;
};
struct MapPoint {
  int32_t x, y;
};
// A stored coordinate plus 2,560, wrapped to 16 bits: where ProjectPoint starts from.
int16_t BiasedCoordinate(uint8_t low, uint8_t high);
ScreenPoint ProjectPoint(const LevelView& view, uint8_t xLow, uint8_t xHigh, uint8_t yLow, uint8_t yHigh);
// A thing's stored position, projected as ProjectPoint projects its bytes.
ScreenPoint ProjectThing(const LevelView& view, int32_t x, int32_t y);
MapPoint UnprojectPoint(const LevelView& view, int16_t px, int16_t py);
// The same for any 32-bit pixel, on the screen or beside it; the same position
// as UnprojectPoint's once stored in 16 bits.
MapPoint UnprojectWide(const LevelView& view, int32_t px, int32_t py);

// UnprojectPoint forms pixel x scale in 16 bits, so the last column times the
// largest scale must fit: 639 x 51 = 32,589.
constexpr int16_t kLargestScale = INT16_MAX / (kScreenWidth - 1);
static_assert(kLargestScale == 51);
// The view nearest to `view`, at its scale, in which every pixel of the screen
// unprojects to a position a record holds and that projects back to that pixel.
LevelView StorableView(const LevelView& view);
// The next zoom step in (direction < 0, a smaller scale) or out from scale,
// within 1 to kLargestScale. openingScale is a step too, so that a step in and
// one out give the opening view back.
int16_t NextZoomScale(int16_t scale, int direction, int16_t openingScale);
// `view` at newScale with the map point under (px, py) still under it, made storable.
LevelView ZoomedAbout(const LevelView& view, int16_t px, int16_t py, int16_t newScale);
// `view` at its scale with a thing stored at (x, y) exactly at pixel (px, py), made storable.
LevelView PlacedUnder(const LevelView& view, int32_t x, int32_t y, int16_t px, int16_t py);
// `view` moved by whole pixels (positive: it shows the map further right and further down, so
// things move left and up on the screen), made storable.
LevelView PannedBy(const LevelView& view, int32_t columns, int32_t rows);
