// The engine's table of the standard thing types: size, first sprite and kind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

enum ThingKindBits : uint16_t {
  kSolid = 1,             // blocks
  kShootable = 2,
  kSpecial = 4,           // picked up
  kCountKill = 8,         // counted for the kill percentage
  kCountItem = 16,        // counted for the item percentage
  kSpawnCeiling = 32,
  kNotInDeathmatch = 64,  // the engine leaves it out of a deathmatch game
  kPlayerStart = 128,
  kDeathmatchStart = 256,
};

struct ThingSize {
  uint16_t type;
  int16_t radius, height;
  const char* sprite;  // "" for none
  uint16_t kinds;
  bool doomTwoOnly;  // added by Doom II: unknown to a DOOM level
};

extern const ThingSize kThingSizes[];
extern const size_t kThingSizeCount;

// The type's row for a level of this game, or nullptr when the game has no such type.
const ThingSize* ThingSizeOf(int32_t type, bool doomTwoLevel);
