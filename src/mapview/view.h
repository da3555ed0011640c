// The level table and the integer transform between map and screen.
#pragma once

#include <cstdint>
#include <string>

struct LevelView {
  int16_t scale;
  int16_t xOffset;
  int16_t yOffset;
};
extern LevelView currentView;

struct LevelTableRow {
  int16_t levelCode;
  const char* mapName;
  LevelView view;
};
extern const LevelTableRow LevelTable[27];

// Makes the row of levelCode current and gives its map name;
// "ERROR 1 !!! Please report !!!" and the end when there is none.
std::string SelectLevel(int16_t levelCode);

struct ScreenPoint {
  int32_t sx, sy;
};
struct MapPoint {
  int32_t x, y;
};
ScreenPoint ProjectPoint(uint8_t xLow, uint8_t xHigh, uint8_t yLow, uint8_t yHigh);
MapPoint UnprojectPoint(int16_t px, int16_t py);
