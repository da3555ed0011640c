/*
 * Looks up a thing type by binary search, so kThingSizes must stay sorted by ascending type.
 */
#include <algorithm>

#include "format/thing_table.h"

const ThingSize* ThingSizeOf(int32_t type, bool doomTwoLevel) {
  const ThingSize* end = kThingSizes + kThingSizeCount;
  const ThingSize* row = std::lower_bound(kThingSizes, end, type, [](const ThingSize& s, int32_t t) { return s.type < t; });
  if (row == end || row->type != type) return nullptr;
  if (row->doomTwoOnly && !doomTwoLevel) return nullptr;
  return row;
}
