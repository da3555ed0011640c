#include "mapview/view.h"

#include "platform/console.h"
#include "platform/process.h"
#include "wad/records.h"

LevelView currentView;

namespace {
// Stored positions are biased by 2,560 through their high byte, wrapping at 16 bits.
constexpr int kHighByteBias = 10;
constexpr int32_t kPositionBias = 2560;

int32_t ScaledPixel(int16_t pixel) {
  return static_cast<int16_t>(static_cast<uint16_t>(pixel * currentView.scale));
}
}  // namespace

int16_t BiasedCoordinate(uint8_t low, uint8_t high) {
  return WordOf(low, static_cast<uint8_t>((high + kHighByteBias) & 0xFF));
}

bool IsFourthEpisodeLevel(int16_t levelCode) { return levelCode >= 41 && levelCode <= 49; }

namespace {
constexpr int16_t kMapCodeBase = 100;
}  // namespace

int16_t MapLevelCode(int map) { return static_cast<int16_t>(kMapCodeBase + map); }

bool IsMapLevel(int16_t levelCode) { return levelCode > kMapCodeBase && levelCode <= kMapCodeBase + kLastMap; }

std::string SelectLevel(int16_t levelCode) {
  for (const LevelTableRow& row : LevelTable) {
    if (row.levelCode == levelCode) {
      currentView = row.view;
      return row.mapName;
    }
  }
  if (IsFourthEpisodeLevel(levelCode)) return "E4M" + std::to_string(levelCode % 10);
  if (IsMapLevel(levelCode)) {
    const int map = levelCode - kMapCodeBase;
    return std::string("MAP") + static_cast<char>('0' + map / 10) + static_cast<char>('0' + map % 10);
  }
  ConsoleClearScreen();
  ConsoleWriteLine("ERROR 1 !!! Please report !!!");
  EndProgram(0);
}

ScreenPoint ProjectPoint(uint8_t xLow, uint8_t xHigh, uint8_t yLow, uint8_t yHigh) {
  const int32_t x = BiasedCoordinate(xLow, xHigh) + currentView.xOffset;
  const int32_t y = currentView.yOffset - BiasedCoordinate(yLow, yHigh);
  return ScreenPoint{x / currentView.scale, y / currentView.scale};
}

MapPoint UnprojectPoint(int16_t px, int16_t py) {
  return MapPoint{ScaledPixel(px) - currentView.xOffset - kPositionBias,
                  currentView.yOffset - ScaledPixel(py) - kPositionBias};
}
