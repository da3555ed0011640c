// The kinds of things the detail view tells apart by colour, from the standard
// type numbers of DOOM and DOOM II.
#pragma once

#include <cstdint>

enum class ThingKind : uint8_t {
  Monster, WeaponOrAmmo, HealthOrArmour, PowerUpOrKey, StartOrTeleport, Decoration, Unknown,
};

ThingKind KindOfType(uint16_t type);
// The colour of the kind's marks, of the default palette.
int16_t KindColor(ThingKind kind);
