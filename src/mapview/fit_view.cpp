#include "mapview/fit_view.h"

#include <algorithm>
#include <cstdint>

#include "mapview/map_view.h"
#include "mapview/vertex_pass.h"
#include "platform/font8x8.h"
#include "platform/graph.h"
#include "wad/records.h"

namespace {
// The map's frame: an 8-pixel margin at the sides and the bottom; above it the
// carry and hover labels (rows 0 and 10) stay clear of the map. The warning
// label at row 20 reaches into its first four rows.
constexpr int32_t kFrameWidth = 624;   // columns 8 to 631
constexpr int32_t kFrameHeight = 448;  // rows 24 to 471
constexpr int32_t kFrameCentreX = 320;
constexpr int32_t kFrameCentreY = 248;
static_assert(kFrameCentreY - kFrameHeight / 2 >= kHoverLabelRow + kFontHeight);

struct Bounds {
  int32_t minX = INT16_MAX, maxX = INT16_MIN, minY = INT16_MAX, maxY = INT16_MIN;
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

void FitViewToLevel(LevelFile& level, MapView& view, std::optional<LevelView> tableView) {
  if (tableView) view.current = *tableView;
  bool framed = tableView.has_value();
  Bounds bounds;
  ForEachLevelVertex(level, [&](int32_t, const VertexRecord& v) {
    if (framed) framed = OnScreen(ProjectPoint(view.current, v.xLow, v.xHigh, v.yLow, v.yHigh));
    const int32_t x = BiasedCoordinate(v.xLow, v.xHigh);
    const int32_t y = BiasedCoordinate(v.yLow, v.yHigh);
    bounds = {std::min(bounds.minX, x), std::max(bounds.maxX, x), std::min(bounds.minY, y), std::max(bounds.maxY, y)};
  });
  if (!framed) view.current = FittedView(bounds);
  view.opening = view.current;
}
