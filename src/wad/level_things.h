// The one walk over a level's things, on the lump as the file holds it now.
#pragma once

#include <cstdint>
#include <functional>

#include "wad/records.h"
#include "wad/thing.h"
#include "wad/wad_file.h"

Thing DecodeThing(const ThingRecord& record, int32_t number);
ThingRecord EncodeThing(const Thing& thing);

// Reads the records the count names (the reserved ones, or as many of them as
// the lump holds) in one read,
// and decodes them again when their bytes changed since the last read. A read
// that fails ends the program with its report, as ReadThing's does. Returns
// level.things.
const LevelThings& ReadLevelThings(LevelFile& level);

enum class ThingsWalk { Editable, WithReserved };
// ReadLevelThings, then visit for each thing in record order.
void ForEachThing(LevelFile& level, const std::function<void(const Thing&)>& visit,
                  ThingsWalk walk = ThingsWalk::Editable);
// Thing n of the lump as last read (a reserved record for n from 1 - kReservedThings
// to 0, when the lump holds it), or nullptr when there is none.
const Thing* ThingNumbered(const LevelThings& things, int32_t n);
