#pragma once

#include <cstdint>

#include "mapview/map_view.h"
#include "wad/thing.h"
#include "wad/wad_file.h"

// The thing is shown in the view's skill view and its projected point is exactly (px, py).
bool StandsAt(const MapView& view, const Thing& thing, int32_t px, int32_t py);

struct ThingHit {
  int32_t thing;  // -1 when there is none
  Thing record;
  // No editable thing, but one of the reserved first records (drawn and named,
  // never edited) stands there: record is the lowest-numbered of them.
  bool fixed = false;
};
// The lowest-numbered editable thing shown in the view's skill view whose projected
// point is exactly (px, py), with its record, in the THINGS lump as the file
// holds it now. A point on the screen is a look-up in the view's thing points,
// built again when the lump, the view or the skill view changed.
ThingHit FindThingAt(LevelFile& level, MapView& view, int32_t px, int32_t py);

// The things shown in the skill view whose projected point is exactly (px, py), in record order.
struct StackHit {
  int32_t thing;     // -1 when there is none, or when it is a reserved record
  int32_t position;  // of thing in the stack, from 1
  int32_t count;
  Thing record;  // the found thing's
  bool fixed = false;  // a reserved record
};
// The position-th thing of the stack at (px, py), the position counted round
// the stack (count + 1 is the first again): the editable things in record
// order, then the reserved records.
StackHit FindStackAt(LevelFile& level, MapView& view, int32_t px, int32_t py, int32_t position);
