#include "mapview/thing_at_point.h"

#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "wad/records.h"

namespace {
bool StandsAt(const ThingRecord& thing, int16_t px, int16_t py) {
  if (!ShownInSkillView(thing, currentSkillView)) return false;
  const ScreenPoint point = ProjectPoint(thing.xLow, thing.xHigh, thing.yLow, thing.yHigh);
  return int32_t{px} == point.sx && int32_t{py} == point.sy;
}
}  // namespace

int16_t FindThingAt(int16_t px, int16_t py) {
  ReadThingsBefore(1);
  for (int32_t i = 1; i <= thingCount; ++i) {
    ReadThing();
    if (StandsAt(ThingBuffer, px, py)) return static_cast<int16_t>(i);
  }
  return -1;
}

StackHit FindStackAt(int16_t px, int16_t py, int32_t position) {
  StackHit hit{-1, 0, 0};
  StackHit first{-1, 1, 0};
  ThingRecord wanted{}, firstRecord{};
  ReadThingsBefore(1);
  for (int32_t i = 1; i <= thingCount; ++i) {
    ReadThing();
    if (!StandsAt(ThingBuffer, px, py)) continue;
    ++hit.count;
    if (hit.count == 1) {
      first.thing = static_cast<int16_t>(i);
      firstRecord = ThingBuffer;
    }
    if (hit.count == position) {
      hit.thing = static_cast<int16_t>(i);
      hit.position = position;
      wanted = ThingBuffer;
    }
  }
  if (hit.count == 0) return hit;
  if (hit.thing != -1) {
    ThingBuffer = wanted;
    return hit;
  }
  // Past the end of the stack (or before it): counted round, which is the first
  // again after one step past the last.
  const int32_t wrapped = ((position - 1) % hit.count + hit.count) % hit.count + 1;
  if (wrapped == 1) {
    ThingBuffer = firstRecord;
    return StackHit{first.thing, 1, hit.count};
  }
  return FindStackAt(px, py, wrapped);
}
