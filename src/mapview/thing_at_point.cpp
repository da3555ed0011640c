#include "mapview/thing_at_point.h"

#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "wad/records.h"

bool StandsAt(const MapView& view, const ThingRecord& thing, int32_t px, int32_t py) {
  if (!ShownInSkillView(thing, view.skill)) return false;
  const ScreenPoint point = ProjectPoint(view.current, thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
  return px == point.sx && py == point.sy;
}

ThingHit FindThingAt(LevelFile& level, const MapView& view, int16_t px, int16_t py) {
  ReadThingsBefore(level, 1);
  for (int32_t i = 1; i <= level.thingCount; ++i) {
    const ThingRecord thing = ReadThing(level);
    if (StandsAt(view, thing, px, py)) return ThingHit{static_cast<int16_t>(i), thing};
  }
  return ThingHit{-1, {}};
}

StackHit FindStackAt(LevelFile& level, const MapView& view, int16_t px, int16_t py, int32_t position) {
  StackHit hit{-1, 0, 0, {}};
  StackHit first{-1, 1, 0, {}};
  ReadThingsBefore(level, 1);
  for (int32_t i = 1; i <= level.thingCount; ++i) {
    const ThingRecord thing = ReadThing(level);
    if (!StandsAt(view, thing, px, py)) continue;
    ++hit.count;
    if (hit.count == 1) {
      first.thing = static_cast<int16_t>(i);
      first.record = thing;
    }
    if (hit.count == position) {
      hit.thing = static_cast<int16_t>(i);
      hit.position = position;
      hit.record = thing;
    }
  }
  if (hit.count == 0 || hit.thing != -1) return hit;
  // Past the end of the stack (or before it): counted round, which is the first
  // again after one step past the last.
  const int32_t wrapped = ((position - 1) % hit.count + hit.count) % hit.count + 1;
  if (wrapped == 1) return StackHit{first.thing, 1, hit.count, first.record};
  return FindStackAt(level, view, px, py, wrapped);
}
