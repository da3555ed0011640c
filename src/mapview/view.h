// The level table and the integer transform between map and screen.
#pragma once

#include <cstdint>
#include <string>

// The offsets are 32 bits so that a view fitted to any level can be held.
struct LevelView {
  int16_t scale;
  int32_t xOffset;
  int32_t yOffset;
};
extern LevelView currentView;

struct LevelTableRow {
  int16_t levelCode;
  const char* mapName;
  LevelView view;
};
extern const LevelTableRow LevelTable[27];

// Makes the row of levelCode current and gives its map name; a level of the
// fourth episode (41 to 49) has no row and leaves currentView to the fit.
// "ERROR 1 !!! Please report !!!" and the end for any other code without a row.
std::string SelectLevel(int16_t levelCode);
// E4M1 to E4M9, offered only when the game file holds them; always fitted to the window.
bool IsFourthEpisodeLevel(int16_t levelCode);

struct ScreenPoint {
  int32_t sx, sy;
};
struct MapPoint {
  int32_t x, y;
};
// A stored coordinate plus 2,560, wrapped to 16 bits: where ProjectPoint starts from.
int16_t BiasedCoordinate(uint8_t low, uint8_t high);
ScreenPoint ProjectPoint(uint8_t xLow, uint8_t xHigh, uint8_t yLow, uint8_t yHigh);
MapPoint UnprojectPoint(int16_t px, int16_t py);
