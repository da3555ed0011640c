#include "mapview/fit_view.h"

#include <algorithm>

#include "mapview/vertex_pass.h"
#include "wad/records.h"

namespace {
constexpr int32_t kScreenWidth = 640;
constexpr int32_t kScreenHeight = 480;
// The map's frame: an 8-pixel margin, and the two label rows at the top kept clear.
constexpr int32_t kFrameWidth = 624;   // columns 8 to 631
constexpr int32_t kFrameHeight = 448;  // rows 24 to 471
constexpr int32_t kFrameCentreX = 320;
constexpr int32_t kFrameCentreY = 248;
constexpr int32_t kLowest16 = -32768;
constexpr int32_t kHighest16 = 32767;

struct Bounds {
  int32_t minX = kHighest16, maxX = kLowest16, minY = kHighest16, maxY = kLowest16;
};

bool OnScreen(const ScreenPoint& point) {
  return point.sx >= 0 && point.sx < kScreenWidth && point.sy >= 0 && point.sy < kScreenHeight;
}

LevelView FittedView(const Bounds& bounds) {
  // The smallest scale at which (width / scale) <= 623 and (height / scale) <= 447.
  const int32_t needed =
      std::max((bounds.maxX - bounds.minX) / kFrameWidth, (bounds.maxY - bounds.minY) / kFrameHeight) + 1;
  const int32_t scale = std::min<int32_t>(needed, kLargestScale);
  const int32_t xOffset = kFrameCentreX * scale - (bounds.minX + bounds.maxX) / 2;
  const int32_t yOffset = kFrameCentreY * scale + (bounds.minY + bounds.maxY) / 2;
  // A level at the edge of the map's range is drawn against the screen's edge instead of centred.
  return StorableView(LevelView{static_cast<int16_t>(scale), xOffset, yOffset});
}
}  // namespace

void FitViewToLevel(std::optional<LevelView> tableView) {
  if (tableView) currentView = *tableView;
  bool framed = tableView.has_value();
  Bounds bounds;
  ForEachLevelVertex([&](int32_t) {
    const ThingRecord& v = ThingBuffer;
    if (framed) framed = OnScreen(ProjectPoint(v.xLow, v.xHigh, v.yLow, v.yHigh));
    const int32_t x = BiasedCoordinate(v.xLow, v.xHigh);
    const int32_t y = BiasedCoordinate(v.yLow, v.yHigh);
    bounds = {std::min(bounds.minX, x), std::max(bounds.maxX, x), std::min(bounds.minY, y), std::max(bounds.maxY, y)};
  });
  if (!framed) currentView = FittedView(bounds);
  openingView = currentView;
}
