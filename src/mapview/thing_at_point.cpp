/*
 * Finds the things whose projected point is a given pixel. ThingsAt answers from a sorted table of
 * pixel keys held in view.thingPoints, rebuilding it when it no longer matches the lump, the view
 * or the skill view. FindThingAt takes the first editable thing from that answer, while
 * FindStackAt steps through all of them. Both copy the record into their result, because ThingsAt
 * hands out pointers into the level's own records.
 */
#include "mapview/thing_at_point.h"

#include <algorithm>
#include <vector>

#include "mapview/skill_view.h"
#include "mapview/view.h"
#include "wad/level_things.h"

namespace {
bool OnScreen(int32_t px, int32_t py) { return px >= 0 && px < kScreenWidth && py >= 0 && py < kScreenHeight; }

// The pixel fills the high 32 bits and the record index the low ones, so sorting orders by pixel,
// then by record. Pixel (2, 1) with index 5 gives 642 << 32 | 5. The point must be on the screen:
// (640, 0) would share its key with (0, 1).
uint64_t PointKey(int32_t px, int32_t py, size_t index) {
  return uint64_t(static_cast<uint32_t>(py * kScreenWidth + px)) << 32 | static_cast<uint32_t>(index);
}

// The things at a pixel of the screen, in record order: taken from the points
// kept with the view, so that a move over empty floor walks no record.
std::vector<const Thing*> ThingsAt(LevelFile& level, MapView& view, int32_t px, int32_t py) {
  const LevelThings& things = ReadLevelThings(level);
  std::vector<const Thing*> found;
  // The table holds only points on the screen, so one outside it is looked for by walking the
  // records.
  if (!OnScreen(px, py)) {
    for (size_t i = 0; i < things.records.size(); ++i) {
      if (i < kReservedThings && i >= things.lumpRecords) continue;
      if (StandsAt(view, things.records[i], px, py)) found.push_back(&things.records[i]);
    }
    return found;
  }
  ThingPoints& points = view.thingPoints;
  const LevelView& current = view.current;
  if (!points.built || points.version != things.version || points.skill != view.skill ||
      points.view.scale != current.scale || points.view.xOffset != current.xOffset ||
      points.view.yOffset != current.yOffset) {
    points.byPixel.clear();
    for (size_t i = 0; i < things.records.size(); ++i) {
      if (i < kReservedThings && i >= things.lumpRecords) continue;  // bytes after a short lump
      const Thing& thing = things.records[i];
      if (!ShownInSkillView(thing, view.skill)) continue;
      const ScreenPoint point = ProjectThing(current, thing.x, thing.y);
      if (OnScreen(point.sx, point.sy)) points.byPixel.push_back(PointKey(point.sx, point.sy, i));
    }
    std::sort(points.byPixel.begin(), points.byPixel.end());
    // Every value compared above is stored together with the new table, and a new condition there
    // needs its value stored here too.
    points = ThingPoints{true, things.version, current, view.skill, std::move(points.byPixel)};
  }
  // Index 0 makes this the lowest key the pixel can have, so the search lands on its first record
  // and the loop runs until the pixel part changes.
  const uint64_t key = PointKey(px, py, 0);
  for (auto at = std::lower_bound(points.byPixel.begin(), points.byPixel.end(), key);
       at != points.byPixel.end() && (*at >> 32) == (key >> 32); ++at) {
    found.push_back(&things.records[static_cast<uint32_t>(*at)]);
  }
  return found;
}
}  // namespace

bool StandsAt(const MapView& view, const Thing& thing, int32_t px, int32_t py) {
  const ScreenPoint point = ProjectThing(view.current, thing.x, thing.y);
  return point.sx == px && point.sy == py && ShownInSkillView(thing, view.skill);
}

ThingHit FindThingAt(LevelFile& level, MapView& view, int32_t px, int32_t py) {
  const std::vector<const Thing*> found = ThingsAt(level, view, px, py);
  for (const Thing* thing : found) {
    if (thing->number >= 1) return ThingHit{thing->number, *thing};
  }
  // The thing is -1 in both results below; only fixed tells a reserved record from an empty pixel.
  if (found.empty()) return ThingHit{-1, {}};
  return ThingHit{-1, *found.front(), true};  // record order puts the reserved first
}

StackHit FindStackAt(LevelFile& level, MapView& view, int32_t px, int32_t py, int32_t position) {
  std::vector<const Thing*> found = ThingsAt(level, view, px, py);
  // Moves the reserved records behind the editable ones; the stable form keeps record order within
  // both groups.
  std::stable_partition(found.begin(), found.end(), [](const Thing* thing) { return thing->number >= 1; });
  const auto count = static_cast<int32_t>(found.size());
  if (count == 0) return StackHit{-1, 0, 0, {}};
  // Past the end of the stack (or before it): counted round.
  const int32_t wrapped = ((position - 1) % count + count) % count + 1;
  const Thing& thing = *found[static_cast<size_t>(wrapped - 1)];
  const bool fixed = thing.number < 1;
  return StackHit{fixed ? -1 : thing.number, wrapped, count, thing, fixed};
}
