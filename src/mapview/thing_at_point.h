#pragma once

#include <cstdint>

#include "mapview/map_view.h"
#include "wad/records.h"

// The thing is shown in the view's skill view and its projected point is exactly (px, py).
bool StandsAt(const MapView& view, const ThingRecord& thing, int32_t px, int32_t py);

struct ThingHit {
  int32_t thing;  // -1 when there is none
  ThingRecord record;
};
// The lowest-numbered editable thing shown in the view's skill view whose projected
// point is exactly (px, py), with its record. Reads the THINGS lump from its
// start up to that thing.
ThingHit FindThingAt(LevelFile& level, const MapView& view, int16_t px, int16_t py);

// The things shown in the skill view whose projected point is exactly (px, py), in record order.
struct StackHit {
  int32_t thing;     // -1 when there is none
  int32_t position;  // of thing in the stack, from 1
  int32_t count;
  ThingRecord record;  // the found thing's
};
// The position-th thing of the stack at (px, py), the position counted round
// the stack (count + 1 is the first again). Reads the whole THINGS lump.
StackHit FindStackAt(LevelFile& level, const MapView& view, int16_t px, int16_t py, int32_t position);
