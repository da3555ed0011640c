#include "mapview/thing_at_point.h"

#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "wad/records.h"

namespace {
// The projected coordinates c (before the division) for which c / scale is p,
// the quotient truncated toward zero as the projection's is.
struct Span {
  int32_t low;
  int32_t high;
};
Span QuotientSpan(int32_t p, int32_t scale) {
  const int32_t base = p * scale;
  if (p > 0) return {base, base + scale - 1};
  if (p < 0) return {base - scale + 1, base};
  return {1 - scale, scale - 1};
}

// A scan asks the same of every record: the point's spans are found once, so
// that no record needs a division (every view's scale is 1 or more).
struct PointTest {
  const MapView& view;
  Span x;
  Span y;
};

PointTest TestFor(const MapView& view, int32_t px, int32_t py) {
  const int32_t scale = view.current.scale;
  return PointTest{view, QuotientSpan(px, scale), QuotientSpan(py, scale)};
}

bool Holds(const PointTest& test, const ThingRecord& thing) {
  const int32_t x = BiasedCoordinate(thing.xLow, thing.xHigh) + test.view.current.xOffset;
  if (x < test.x.low || x > test.x.high) return false;
  const int32_t y = test.view.current.yOffset - BiasedCoordinate(thing.yLow, thing.yHigh);
  if (y < test.y.low || y > test.y.high) return false;
  return ShownInSkillView(thing, test.view.skill);
}
}  // namespace

bool StandsAt(const MapView& view, const ThingRecord& thing, int32_t px, int32_t py) {
  return Holds(TestFor(view, px, py), thing);
}

ThingHit FindThingAt(LevelFile& level, const MapView& view, int16_t px, int16_t py) {
  ReadThingsBefore(level, 1);
  const PointTest test = TestFor(view, px, py);
  for (int32_t i = 1; i <= level.thingCount; ++i) {
    const ThingRecord thing = ReadThing(level);
    if (Holds(test, thing)) return ThingHit{i, thing};
  }
  return ThingHit{-1, {}};
}

StackHit FindStackAt(LevelFile& level, const MapView& view, int16_t px, int16_t py, int32_t position) {
  StackHit hit{-1, 0, 0, {}};
  StackHit first{-1, 1, 0, {}};
  ReadThingsBefore(level, 1);
  const PointTest test = TestFor(view, px, py);
  for (int32_t i = 1; i <= level.thingCount; ++i) {
    const ThingRecord thing = ReadThing(level);
    if (!Holds(test, thing)) continue;
    ++hit.count;
    if (hit.count == 1) {
      first.thing = i;
      first.record = thing;
    }
    if (hit.count == position) {
      hit.thing = i;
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
