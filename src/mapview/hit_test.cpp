/*
 * Reads the thing records in number order and stops at the first exact match, so the lowest number
 * wins in a stack.
 */
#include "mapview/hit_test.h"

#include "mapview/view.h"
#include "wad/records.h"

int16_t FindThingAt(int16_t px, int16_t py) {
  ReadThingsBefore(1);
  for (int32_t i = 1; i <= thingCount; ++i) {
    ReadThing();
    const ScreenPoint point = ProjectPoint(ThingBuffer.xLow, ThingBuffer.xHigh, ThingBuffer.yLow, ThingBuffer.yHigh);
    if (int32_t{px} == point.sx && int32_t{py} == point.sy) return static_cast<int16_t>(i);
  }
  return -1;
}
