#include "support/reach.h"

#include "mapview/thing_at_point.h"
#include "mapview/view.h"
#include "wad/records.h"

void CountReachableThings(ThingReach& reach) {
  const LevelView opening = currentView;
  const auto inside = [](const ScreenPoint& p) { return p.sx >= 0 && p.sx <= 639 && p.sy >= 0 && p.sy <= 479; };
  for (int16_t n = 1; n <= thingCount; ++n) {
    ++reach.things;
    ReadThingsBefore(n);
    ReadThing();
    const ThingRecord thing = ThingBuffer;
    currentView = opening;
    ScreenPoint p = ProjectPoint(thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
    if (inside(p) && FindThingAt(static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy)) == n) ++reach.atOpening;
    const int32_t x = BiasedCoordinate(thing.xLow, thing.xHigh);
    const int32_t y = BiasedCoordinate(thing.yLow, thing.yHigh);
    currentView = StorableView({1, 320 - x, 240 + y});
    p = ProjectPoint(thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
    if (!inside(p)) continue;
    for (int32_t position = 1;; ++position) {
      const StackHit hit = FindStackAt(static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy), position);
      if (hit.thing == n) ++reach.zoomed;
      if (hit.thing == n || hit.position < position) break;
    }
  }
}
