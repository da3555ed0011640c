/*
 * Converts between positions as a level stores them and screen pixels, and derives new views.
 * Going to the screen, a position is biased, wrapped to 16 bits, shifted by the view's offset and
 * divided by its scale, with y turned over; going back undoes those steps. Zooming, placing and
 * panning work out new offsets and pass them through StorableView, which may move them to keep the
 * screen within 16 bits.
 */
#include "mapview/view.h"

#include <algorithm>
#include <cstdint>

#include "platform/console.h"
#include "platform/graph.h"
#include "platform/process.h"
#include "format/byte_order.h"
#include "wad/records.h"

namespace {
// Stored positions are biased by 2,560 through their high byte, wrapping at 16 bits.
constexpr int kHighByteBias = 10;
constexpr int32_t kPositionBias = 2560;

constexpr int32_t kLastColumn = kScreenWidth - 1;
constexpr int32_t kLastRow = kScreenHeight - 1;
// In rising order, which NextZoomScale relies on: stepping in, it keeps the last step below the
// scale.
constexpr int16_t kZoomSteps[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, kLargestScale};

int32_t ScaledPixel(const LevelView& view, int16_t pixel) {
  return static_cast<int16_t>(static_cast<uint16_t>(pixel * view.scale));
}
}  // namespace

// A stored -1,280 is 0xFB00; 0xFB + 10 wraps to 0x05, giving 0x0500 = 1,280.
int16_t BiasedCoordinate(uint8_t low, uint8_t high) {
  return WordOf(low, static_cast<uint8_t>((high + kHighByteBias) & 0xFF));
}

std::string SelectLevel(LevelView& view, int16_t levelCode) {
  for (const LevelTableRow& row : LevelTable) {
    if (row.levelCode == levelCode) {
      view = row.view;
      return row.mapName;
    }
  }
  if (IsFourthEpisodeLevel(levelCode) || IsMapLevel(levelCode)) return LevelMarkerName(levelCode);
  ConsoleClearScreen();
  ConsoleWriteLine("ERROR 1 !!! Please report !!!");
  EndProgram(kExitFailed);
}

ScreenPoint ProjectPoint(const LevelView& view, uint8_t xLow, uint8_t xHigh, uint8_t yLow, uint8_t yHigh) {
  const int32_t x = BiasedCoordinate(xLow, xHigh) + view.xOffset;
  const int32_t y = view.yOffset - BiasedCoordinate(yLow, yHigh);
  // Division drops the fraction towards zero, so at scale 8 the sums -7 to 7 all give pixel 0.
  return ScreenPoint{x / view.scale, y / view.scale};
}

ScreenPoint ProjectThing(const LevelView& view, int32_t x, int32_t y) {
  // The cast wraps as the byte arithmetic of BiasedCoordinate does: 32,000 + 2,560 becomes
  // -30,976.
  const int32_t biasedX = static_cast<int16_t>(static_cast<uint16_t>(x + kPositionBias));
  const int32_t biasedY = static_cast<int16_t>(static_cast<uint16_t>(y + kPositionBias));
  return ScreenPoint{(biasedX + view.xOffset) / view.scale, (view.yOffset - biasedY) / view.scale};
}

MapPoint UnprojectPoint(const LevelView& view, int16_t px, int16_t py) {
  return MapPoint{ScaledPixel(view, px) - view.xOffset - kPositionBias,
                  view.yOffset - ScaledPixel(view, py) - kPositionBias};
}

MapPoint UnprojectWide(const LevelView& view, int32_t px, int32_t py) {
  const int64_t x = int64_t{px} * view.scale - view.xOffset - kPositionBias;
  const int64_t y = view.yOffset - int64_t{py} * view.scale - kPositionBias;
  return MapPoint{static_cast<int16_t>(static_cast<uint16_t>(x & 0xFFFF)), static_cast<int16_t>(static_cast<uint16_t>(y & 0xFFFF))};
}

LevelView StorableView(const LevelView& view) {
  // The biased position of column px is px x scale - xOffset, of row py yOffset - py x scale:
  // both must stay within 16 bits from the first pixel to the last.
  const int32_t scale = view.scale;
  // At scale 51, xOffset may run from 639 x 51 - 32,767 = -178 to 32,768.
  return LevelView{view.scale, std::clamp(view.xOffset, kLastColumn * scale - INT16_MAX, -INT16_MIN),
                   std::clamp(view.yOffset, kLastRow * scale + INT16_MIN, int32_t{INT16_MAX})};
}

int16_t NextZoomScale(int16_t scale, int direction, int16_t openingScale) {
  int16_t next = scale;
  for (int16_t step : kZoomSteps) {
    if (direction < 0 && step < scale) next = step;
    if (direction > 0 && step > scale && (next == scale || step < next)) next = step;
  }
  // The opening scale counts when it lies nearer than the table's step: from 8 inwards the table
  // gives 6, but an opening scale of 7 gives 7.
  if (direction < 0 && openingScale < scale && openingScale > next) next = openingScale;
  if (direction > 0 && openingScale > scale && (next == scale || openingScale < next)) next = openingScale;
  return next;
}

LevelView ZoomedAbout(const LevelView& view, int16_t px, int16_t py, int16_t newScale) {
  // The centre of the pointer's pixel stays at the centre of that pixel, so zooming
  // in and out again gives the view back.
  const int32_t oldScale = view.scale;
  const int32_t scale = newScale;
  const int32_t mapX = px * oldScale + oldScale / 2 - view.xOffset;
  const int32_t mapY = view.yOffset - py * oldScale - oldScale / 2;
  // With scale 8, xOffset 0 and px 100, mapX is 804; at scale 4 the offset becomes 402 - 804 =
  // -402, and (804 - 402) / 4 is 100 again.
  return StorableView(LevelView{newScale, px * scale + scale / 2 - mapX, mapY + py * scale + scale / 2});
}

LevelView PlacedUnder(const LevelView& view, int32_t x, int32_t y, int16_t px, int16_t py) {
  const int32_t biasedX = static_cast<int16_t>(static_cast<uint16_t>(x + kPositionBias));
  const int32_t biasedY = static_cast<int16_t>(static_cast<uint16_t>(y + kPositionBias));
  // An exact multiple of the scale divides back to the pixel, whatever its sign.
  return StorableView(LevelView{view.scale, px * view.scale - biasedX, py * view.scale + biasedY});
}

// At scale 8, three columns take 24 from xOffset. Near the limits StorableView cuts the move
// short.
LevelView PannedBy(const LevelView& view, int32_t columns, int32_t rows) {
  return StorableView(
      LevelView{view.scale, view.xOffset - columns * view.scale, view.yOffset - rows * view.scale});
}
