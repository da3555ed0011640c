/*
 * Tries each editable thing of the loaded level twice: first whether the view as opened names it
 * at its own pixel, then whether a scale 1 view centred on it reaches it by stepping through the
 * stack there.
 */
#include "support/reach.h"

#include "mapview/thing_at_point.h"
#include "mapview/view.h"
#include "support/system_reset.h"
#include "wad/records.h"

void CountReachableThings(ThingReach& reach) {
  const LevelView opening = View().current;
  const auto inside = [](const ScreenPoint& p) { return p.sx >= 0 && p.sx <= 639 && p.sy >= 0 && p.sy <= 479; };
  for (int16_t n = 1; n <= Level().thingCount; ++n) {
    ++reach.things;
    ReadThingsBefore(Level(), n);
    const ThingRecord thing = ReadThing(Level());
    View().current = opening;
    ScreenPoint p = ProjectPoint(View().current, thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
    if (inside(p) && FindThingAt(Level(), View(), static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy)).thing == n) ++reach.atOpening;
    const int32_t x = BiasedCoordinate(thing.xLow, thing.xHigh);
    const int32_t y = BiasedCoordinate(thing.yLow, thing.yHigh);
    View().current = StorableView({1, 320 - x, 240 + y});
    p = ProjectPoint(View().current, thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
    if (!inside(p)) continue;
    // Positions past the end of a stack count round: asking for 4 in a stack of three answers
    // position 1, and 1 < 4 ends the loop.
    for (int32_t position = 1;; ++position) {
      const StackHit hit = FindStackAt(Level(), View(), static_cast<int16_t>(p.sx), static_cast<int16_t>(p.sy), position);
      if (hit.thing == n) ++reach.zoomed;
      if (hit.thing == n || hit.position < position) break;
    }
  }
}
